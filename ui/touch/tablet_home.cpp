/*
 * Builds the tablet's home page, where choosing an entry in the list opens its order beside it
 * instead of on a new page. The constructor lays out the widgets once; rebuild then refills them
 * whenever the home, the state or the language changes. The selection itself is kept in TouchHome:
 * a tap changes it there, the change signal runs rebuild, and its last step makes the order pane
 * agree. The open order page is therefore created and deleted in one place, and lives as long as
 * its entry stays selected.
 */
#include "ui/touch/tablet_home.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "platform/background.h"
#include "ui/common/elided_label.h"
#include "ui/common/host_services.h"
#include "ui/common/labelled_button_p.h"
#include "ui/common/plain_label.h"
#include "ui/common/theme_colors.h"
#include "ui/common/tooltips.h"
#include "ui/desktop/key_figures.h"
#include "ui/order/order_page.h"
#include "ui/touch/new_order_ways_p.h"
#include "ui/touch/touch_home.h"
#include "ui/touch/touch_home_parts_p.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int railWidth = 96;
constexpr int tabletLogoSide = 42;
constexpr int tabletSearchWidth = 300;
// Fixed, so that the order pane gets all the change in width. In a window 1200 wide the pane has
// 710: 1200 less the rail's 96, two margins of 20, this 340 and the gap of 14.
constexpr int listCardWidth = 340;

}  // namespace

// The members set in the body rather than in the initialisers need a parent made there first: the
// rail, the list card or the pane's holder.
TabletHome::TabletHome(TouchHome &home, QWidget *parent)
    : QWidget(parent)
    , m_home(home)
    , m_title(plainLabel(this, QStringLiteral("homeTitle")))
    , m_source(new ElidedLabel(this))
    , m_search(homeSearchField(home, this))
    , m_refresh(labelledButton(this, QStringLiteral("homeRefresh"), QStringLiteral("Ανανέωση")))
{
    setObjectName(QStringLiteral("tabletHome"));
    // Kept while the phone layout shows, below the tablet's own width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setProperty("background", QStringLiteral("surface"));
    setAttribute(Qt::WA_StyledBackground);

    auto *rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("navRail"));
    rail->setFixedWidth(railWidth);
    rail->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the colour on the rail itself instead of on each widget
    // inside it.
    rail->setStyleSheet(QStringLiteral("QWidget#navRail { background-color: %1; }").arg(appColors(*this).rail.name()));
    m_logo = homeLogo(rail, tabletLogoSide);
    m_newOrder = newOrderButton(home, newOrderSide, false, rail);
    auto *railLayout = new QVBoxLayout(rail);
    railLayout->setContentsMargins(0, 16, 0, 18);
    railLayout->setSpacing(6);
    railLayout->addWidget(m_logo, 0, Qt::AlignHCenter);
    railLayout->addSpacing(14);
    // Items are appended in the order they are made. The orders item has to be first, because
    // rebuild and ordersItem() take the front of m_rail for it.
    const auto item = [this, rail, railLayout](QString sign, QString label, std::optional<QString> tip, bool current,
                                               std::function<void()> action) {
        auto *made = new NavItem(std::move(sign), std::move(label), std::move(tip), current, true, rail);
        connect(made, &NavItem::clicked, this, std::move(action));
        railLayout->addWidget(made);
        m_rail.append(made);
    };
    item(QStringLiteral("📥"), QStringLiteral("Παραγγελίες"), QStringLiteral("Τα email και οι σαρώσεις με παραγγελίες."),
         true, [] {});
    item(QStringLiteral("📊"), QStringLiteral("Στατιστικά"), std::nullopt, false, [this] { m_home.statistics(); });
    item(QStringLiteral("✨"), QStringLiteral("Βοηθός"), std::nullopt, false, [this] { m_home.assistantOrInfo(); });
    item(QStringLiteral("⚙"), QStringLiteral("Ρυθμίσεις"), std::nullopt, false, [this] { m_home.settings(); });
    // The stretch takes the free height and so pushes the new-order button to the foot of the
    // rail.
    railLayout->addStretch(1);
    railLayout->addWidget(m_newOrder, 0, Qt::AlignHCenter);

    QFont title = m_title->font();
    title.setPixelSize(22);
    title.setWeight(QFont::Bold);
    m_title->setFont(title);
    m_source->setObjectName(QStringLiteral("homeSource"));
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_title);
    names->addWidget(m_source);
    m_search->setFixedWidth(tabletSearchWidth);
    connect(m_refresh, &QPushButton::clicked, this, [this] { platform::runInBackground(m_home.refresh()); });
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addLayout(names, 1);
    header->addWidget(m_search);
    header->addWidget(m_refresh);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(12);
    // rebuild fills these cards by index, so their order here is the order of the figures.
    for (int i = 0; i < 4; ++i) {
        auto *card = new KpiCard(this);
        figures->addWidget(card, 1);
        m_cards.append(card);
    }

    auto *listCard = new QFrame(this);
    listCard->setObjectName(QStringLiteral("listCard"));
    listCard->setProperty("card", true);
    listCard->setFixedWidth(listCardWidth);
    m_chips = new FilterChips(home, false, listCard);
    m_banners = new BannerList(home, true, listCard);
    m_scroll = new PullScrollArea([&home] { return home.refresh(); }, listCard);
    m_tiles = new TileGrid(home, m_scroll);
    // Only the tiles scroll. The chips and banners sit in the card above the scroll area and stay
    // in view.
    m_scroll->setWidget(m_tiles);
    auto *listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(10, 12, 10, 6);
    listLayout->setSpacing(10);
    listLayout->addWidget(m_chips);
    listLayout->addWidget(m_banners);
    listLayout->addWidget(m_scroll, 1);

    auto *paneHolder = new QWidget(this);
    // The pane takes what the list leaves, as on a tablet whose window cannot
    // grow: the order page fits itself into it.
    paneHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Shows one of its widgets at a time: the empty card, which stays in it for good, or the order
    // page that syncOrderPane adds and removes.
    m_pane = new QStackedLayout(paneHolder);
    auto *emptyCard = new QFrame(paneHolder);
    emptyCard->setObjectName(QStringLiteral("emptyOrderPane"));
    emptyCard->setProperty("card", true);
    m_empty = emptyCard;
    QLabel *emptySign = plainLabel(emptyCard, QStringLiteral("emptySign"));
    emptySign->setText(QStringLiteral("📨"));
    QFont sign = emptySign->font();
    sign.setPixelSize(64);
    emptySign->setFont(sign);
    emptySign->setAlignment(Qt::AlignCenter);
    m_emptyText = plainLabel(emptyCard, QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setProperty("tone", QStringLiteral("muted"));
    auto *emptyLayout = new QVBoxLayout(emptyCard);
    // Equal stretches above and below keep the sign and its text in the middle of the card.
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptySign);
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch(1);
    m_pane->addWidget(emptyCard);

    auto *work = new QHBoxLayout;
    work->setSpacing(14);
    work->addWidget(listCard);
    work->addWidget(paneHolder, 1);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(20, 16, 20, 16);
    right->setSpacing(14);
    right->addLayout(header);
    right->addLayout(figures);
    right->addLayout(work, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(rail);
    layout->addLayout(right, 1);

    connect(&m_home, &TouchHome::changed, this, &TabletHome::rebuild);
    connect(&m_home.state(), &app::AppState::changed, this, &TabletHome::rebuild);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &TabletHome::rebuild);
    // The first fill; the signals connected above report later changes only.
    rebuild();
}

TabletHome::~TabletHome()
{
    // Left to the parent, the page would be deleted in the base class destructor, after this
    // class's own members are gone. With no order open this deletes null, which does nothing.
    delete m_page;
}

// The order of the steps matters at both ends: the selection is settled first, the widgets are
// filled from it, and the pane follows last.
void TabletHome::rebuild()
{
    const app::AppState &state = m_home.state();
    // May drop the selection, so it runs before the tiles and the pane read it; otherwise a tile
    // could be marked for an entry that the pane no longer shows. It emits nothing, so it does not
    // start another rebuild.
    m_home.keepSelection(m_page && m_page->order());
    const int toSend = m_home.toSend();

    refreshHomeLogo(m_logo, state.logo(), tabletLogoSide);
    // Only the orders item carries the count of orders to send; the loop after it starts at 1 for
    // that reason.
    m_rail.front()->refresh(toSend);
    for (qsizetype i = 1; i < m_rail.size(); ++i)
        m_rail[i]->refresh();
    m_newOrder->setEnabled(!m_home.ways().busy());
    setPlainToolTip(m_newOrder,
                    app::i18n::tr(QStringLiteral("Νέα παραγγελία: φωτογραφία, PDF, κείμενο από Viber ή φωνή")));

    m_title->setText(app::i18n::tr(QStringLiteral("Παραγγελίες")));
    m_source->setText(m_home.sourceLine(true));
    m_source->setColor(palette().color(QPalette::PlaceholderText));
    refreshSearchField(m_search, m_home);
    relabel(m_refresh);
    m_refresh->setEnabled(!state.loading());

    const QList<KeyFigure> figures = m_home.figures(true);
    // Stops at the shorter list, so a figure without a card is left out and a card without a
    // figure stays as it was.
    for (int i = 0; i < figures.size() && i < m_cards.size(); ++i)
        m_cards[i]->setFigure(figures[i]);

    m_chips->refresh();
    m_banners->fill(m_home.banners(true));
    const std::optional<mail::MailHeader> &selected = m_home.selected();
    // One column, as the list card has a fixed width. The selected entry's id is passed on so that
    // its tile can be marked, and the loading flag is set only while no mails are there yet.
    m_tiles->fill(m_home.visible(), selected ? std::optional(selected->id) : std::nullopt,
                  state.loading() && state.mails().isEmpty(), QString(), 1);
    m_emptyText->setText(app::i18n::tr(QStringLiteral("Διαλέξτε μια παραγγελία από τη λίστα")));
    syncOrderPane();
}

// Compares the open page with the selection by id. With A open and A selected both branches are
// skipped, so a rebuild leaves the page and the work in it alone. With B selected, A's page is
// deleted and B's made. With nothing selected, the page goes and the empty card shows.
void TabletHome::syncOrderPane()
{
    const std::optional<mail::MailHeader> &selected = m_home.selected();
    if (m_page && (!selected || selected->id != m_pageId)) {
        // m_page is emptied before the delete, so that code set off by the page's destruction
        // finds no page instead of one half destroyed.
        OrderPage *gone = std::exchange(m_page, nullptr);
        m_pane->removeWidget(gone);
        delete gone;
        m_pageId.clear();
    }
    if (selected && !m_page) {
        // Closing clears the selection, and the rebuild that follows deletes the page that asked
        // for it. The queued call puts this off until the page's own code has returned, and Qt
        // drops the call if this widget goes first.
        const QPointer<TabletHome> self(this);
        // From inside the page, which must not go while it runs.
        OrderPage::Host host{.onClose =
                                 [self] {
                                     QMetaObject::invokeMethod(
                                         self, [self] { self->m_home.select(std::nullopt); }, Qt::QueuedConnection);
                                 },
                             .embedded = true,
                             .services = dispatchServices()};
        // Remembered apart from the page, so the next rebuild can tell whether the selection has
        // moved to another entry.
        m_pageId = selected->id;
        m_page = new OrderPage(m_home.state(), *selected, std::move(host), this);
        m_pane->addWidget(m_page);
    }
    // Runs on each call, so the empty card comes back as soon as a page was removed without a
    // successor.
    m_pane->setCurrentWidget(m_page ? static_cast<QWidget *>(m_page) : m_empty);
}

}  // namespace ui
