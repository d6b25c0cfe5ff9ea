#include "ui/root_screen.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "ui/common/page_stack.h"
#include "ui/common/toolkit_language.h"
#include "ui/common/window_dialog.h"
#include "ui/home_page.h"

#include <QGuiApplication>
#include <QVBoxLayout>

namespace ui {

Brevanto::Brevanto(app::AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brevanto"));
    // Connected before the home page is, so that the page refreshes in the
    // language and the theme of the same notification.
    connect(&m_state, &app::AppState::changed, this, &Brevanto::build);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &Brevanto::build);
    build();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Full pages (pickers, the phone's order page) are pushed over the home page.
    layout->addWidget(new PageStack(new HomePage(m_state), this));
}

void Brevanto::build()
{
    // The toolkit first: screens that relabel at a switch of the display
    // language then build in its locale.
    const QString language = app::i18n::normalise(m_state.settings().language);
    useToolkitLanguage(language);
    app::i18n::use(language);
    useTheme(themeBrightness(m_state.settings().theme, m_state.isDesktop(), systemBrightness()), m_state.isDesktop());
    tellRefusedConfig();
}

// The start-up tells once which company files it refused; whatever screen is
// shown then, the message stands over it until the clerk closes it.
void Brevanto::tellRefusedConfig()
{
    const std::optional<QString> &notice = m_state.configNotice();
    if (!notice || m_configNoticeShown)
        return;
    m_configNoticeShown = true;
    auto *dialog = new WindowDialog(this);
    dialog->setObjectName(QStringLiteral("configNoticeDialog"));
    dialog->setTitle(app::i18n::tr(QStringLiteral("Ρυθμίσεις της εταιρείας")));
    dialog->setText(*notice);
    dialog->addButton(QStringLiteral("OK"), dialogYes, true);
    dialog->open();
}

// Restyling every widget is costly, so only a different theme is applied.
void Brevanto::useTheme(Brightness brightness, bool dense)
{
    const std::pair wanted{brightness, dense};
    if (m_theme == wanted)
        return;
    applyTheme(appTheme(brightness, dense));
    m_theme = wanted;
}

}  // namespace ui
