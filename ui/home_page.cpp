/*
 * Stacks the splash and the device layouts under a read-only notice and decides which one shows.
 * The switch happens in refresh alone: state and language changes, the end of the splash and a
 * resize that alters the choice lead there. Layouts are made when first needed and then kept, so
 * going back to one finds it as it was left. Shared items take their own path: received stores
 * them through the state and passes the new id to openId.
 */
#include "ui/home_page.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/lifetime_guard.h"
#include "ui/common/home_view_p.h"
#include "ui/common/screen_operation.h"
#include "ui/common/snack_host.h"
#include "ui/desktop/desktop_home.h"
#include "ui/splash_screen.h"
#include "ui/touch/phone_home.h"
#include "ui/touch/tablet_home.h"
#include "ui/touch/touch_home.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

HomePage::HomePage(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_readOnlyNotice(new QLabel(this))
    , m_stack(new QStackedLayout)
    , m_splashScreen(new SplashScreen(this))
{
    m_readOnlyNotice->setObjectName(QStringLiteral("readOnlyNotice"));
    m_readOnlyNotice->setProperty("tone", QStringLiteral("error"));
    m_readOnlyNotice->setTextFormat(Qt::PlainText);
    m_readOnlyNotice->setWordWrap(true);
    m_readOnlyNotice->setContentsMargins(16, 8, 16, 8);
    m_readOnlyNotice->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_readOnlyNotice);
    layout->addLayout(m_stack, 1);
    m_stack->addWidget(m_splashScreen);
    connect(&m_state, &app::AppState::changed, this, &HomePage::refresh);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &HomePage::refresh);
    // However long the start-up takes: what still loads then shows in the layout.
    QTimer::singleShot(splashDuration, Qt::PreciseTimer, this, [this] {
        // The flag must fall before refresh, which reads it through currentChoice.
        m_splash = false;
        refresh();
    });
    refresh();
}

HomePage::~HomePage()
{
    // QObject deletes children in the order they were made, which would take m_touch before the
    // two layouts built on it. Deleting one that was never made is harmless, as the pointer is
    // null.
    delete m_tablet;
    delete m_phone;
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_view is what refresh showed last, so a resize that leaves the choice the same costs no
    // refresh.
    if (currentChoice() != m_view)
        refresh();
}

HomeView HomePage::currentChoice() const
{
    return chooseHomeView(m_splash, m_state.isDesktop(), width());
}

void HomePage::refresh()
{
    // Over every view, the splash included: the clerk learns before the first
    // change that it will not be kept.
    m_readOnlyNotice->setVisible(m_state.storage().readOnly());
    m_readOnlyNotice->setText(app::i18n::tr(app::DocumentStore::readOnlyMessage()));
    m_view = currentChoice();
    if (m_view == HomeView::splash) {
        // Set again at every refresh during the splash, so a logo or name that loads late still
        // appears.
        m_splashScreen->setContent(m_state.logo(), m_state.settings().companyName);
        m_stack->setCurrentWidget(m_splashScreen);
        return;
    }
    if (m_view == HomeView::desktop) {
        if (!m_desktop) {
            m_desktop = new DesktopHome(m_state, this);
            m_stack->addWidget(m_desktop);
        }
        m_stack->setCurrentWidget(m_desktop);
        return;
    }
    m_stack->setCurrentWidget(touchLayout(m_view));
}

QWidget *HomePage::touchLayout(HomeView view)
{
    // Phone and tablet share this one object, so a width change that swaps the layouts keeps their
    // common state.
    if (!m_touch)
        m_touch = new TouchHome(m_state, this);
    if (view == HomeView::tablet) {
        if (!m_tablet) {
            m_tablet = new TabletHome(*m_touch, this);
            m_stack->addWidget(m_tablet);
        }
        return m_tablet;
    }
    if (!m_phone) {
        m_phone = new PhoneHome(*m_touch, this);
        m_stack->addWidget(m_phone);
    }
    return m_phone;
}

QCoro::Task<> HomePage::received(QList<app::SharedItem> items)
{
    // The page may go while the storing runs, so the wait below passes through a guard tied to it.
    const platform::Guard guard(this);
    if (items.isEmpty())
        co_return;
    app::AppState *state = &m_state;
    // The job captures the state and a copy of the items, not the page, so storing does not touch
    // the page.
    auto storing = runOnScreen(
        this, [state, items] { return state->addShared(items); },
        [this](const base::UserError &error) {
            showSnack(this, app::i18n::trf(QStringLiteral("Δεν διαβάστηκε: {0}"), app::shownMessage(error)));
        });
    const std::optional<std::optional<QString>> id = co_await guard(std::move(storing));
    // Both layers must be filled: the outer one is runOnScreen's, the inner one is the answer of
    // addShared.
    if (id && *id)
        openId(**id);
}

void HomePage::openId(const QString &id)
{
    // Goes to a layout already made, the desktop one first; it creates none itself.
    if (m_desktop)
        m_desktop->selectId(id);
    else if (m_touch)
        m_touch->openId(id);
}

}  // namespace ui
