/*
 * Ties the mail list, the order pane, the key figures and the status bar to the application state.
 * User actions change the selection, search or status text and then call rebuild, which state,
 * statistics and language notices call too. It settles the selection first, fills the list, lets
 * syncOrderPane create or drop the order page, and then reads the open order for the figures and
 * the status bar. The list's width is a stored wish that WorkArea turns into a real column
 * whenever it places its parts.
 */
#include "ui/desktop/desktop_home.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "engine/catalog.h"
#include "platform/background.h"
#include "ui/common/host_services.h"
#include "ui/common/mail_badges.h"
#include "ui/common/plain_label.h"
#include "ui/common/screen_slots.h"
#include "ui/common/short_texts.h"
#include "ui/common/window_dialog.h"
#include "ui/desktop/desktop_top_bar.h"
#include "ui/desktop/empty_pane.h"
#include "ui/desktop/key_figures.h"
#include "ui/desktop/mail_list.h"
#include "ui/desktop/new_order_commands.h"
#include "ui/desktop/status_bar.h"
#include "ui/order/desk_table_rules.h"
#include "ui/order/mail_pane_rules.h"
#include "ui/order/order_dialogs.h"
#include "ui/order/order_page.h"
#include "ui/order/order_page_rules.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

constexpr int infoColumnWidth = 520;

// The strip between the list and the order pane; it reports each drag step.
class SplitHandle final : public QWidget {
public:
    SplitHandle(std::function<void(int dx)> dragged, QWidget *parent) : QWidget(parent), m_dragged(std::move(dragged))
    {
        setObjectName(QStringLiteral("listSplitter"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_last = event->globalPosition().x(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The step is taken in global coordinates because the handle moves along with the drag,
        // which would shift positions measured inside it. It counts from the previous event, not
        // from the press.
        const int dx = int(event->globalPosition().x() - m_last);
        m_last = event->globalPosition().x();
        if (dx != 0)
            m_dragged(dx);
    }

private:
    std::function<void(int)> m_dragged;
    double m_last = 0;
};

}  // namespace

// The row of the list column, the splitter and the order pane, placed by the
// list width rule at every resize.
class WorkArea final : public QWidget {
public:
    WorkArea(MailListPanel *list, std::function<int(int workWidth)> listColumn, std::function<void(int dx)> dragged,
             QWidget *parent)
        : QWidget(parent)
        , m_list(list)
        , m_handle(new SplitHandle(std::move(dragged), this))
        , m_pane(new QWidget(this))
        , m_paneStack(new QStackedLayout(m_pane))
        , m_listColumn(std::move(listColumn))
    {
        // The list was made as a child of the home screen. It has to become a child of this
        // widget, since place sets its geometry in this widget's coordinates.
        m_list->setParent(this);
    }

    QStackedLayout *pane() const { return m_paneStack; }
    int column() const { return m_column; }

    // The column includes the splitter strip: with a column of 400 and a strip of 8, the list gets
    // 392, the handle starts at 392 and the pane at 400. The pane's width stops at 0 when the
    // column is wider than the window leaves room for.
    void place()
    {
        m_column = m_listColumn(width());
        m_list->setGeometry(0, 0, m_column - splitterStrip, height());
        m_handle->setGeometry(m_column - splitterStrip, 0, splitterStrip, height());
        m_pane->setGeometry(m_column, 0, std::max(0, width() - m_column), height());
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    MailListPanel *m_list;
    SplitHandle *m_handle;
    QWidget *m_pane;
    QStackedLayout *m_paneStack;
    std::function<int(int)> m_listColumn;
    int m_column = listWidthStart;
};

DesktopHome::DesktopHome(app::AppState &state, QWidget *parent) : DesktopHome(state, Timing{}, parent)
{}

// The ticker and the days timer are taken over from timing, but a given sound is only borrowed and
// must outlive this widget. Without one, the shared system sound is used.
DesktopHome::DesktopHome(app::AppState &state, Timing timing, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_sound(timing.sound ? *timing.sound : systemAlertSound())
    , m_stats(new StatsCache([this] { return m_state.loadStats(); }, this))
    , m_figures(new KeyFigureBand(this))
    , m_list(new MailListPanel(this))
    , m_empty(new EmptyPane(this))
    , m_statusBar(new StatusBar(this))
{
    setObjectName(QStringLiteral("desktopHome"));
    m_refresh = new RefreshCycle(timing.ticker ? std::move(timing.ticker) : qtTicker(), m_sound,
                                 {.refreshRunning = [this] { return m_state.loading(); },
                                  .refresh = [this] { return m_state.refresh(); },
                                  .newCount = [this] { return m_state.newCount(); }},
                                 this);
    m_work = new WorkArea(
        m_list, [this](int workWidth) { return listColumnWidth(m_listWidth, workWidth, orderMinimumWidth()); },
        [this](int dx) {
            // The drag starts from the column as placed, not from the stored wish. If the wish is
            // 600 but the window allows 400, a step of -10 gives 390 at once instead of 590, which
            // would not move the handle. Without a drag the wish of 600 stays, so the list widens
            // again when there is room.
            m_listWidth = m_work->column() + dx;
            m_work->place();
        },
        this);
    m_work->pane()->addWidget(m_empty);

    auto *layout = new QVBoxLayout(this);
    // The sidebar is not part of this layout, so the left margin keeps its collapsed width free.
    layout->setContentsMargins(sidebarCollapsedWidth + 16, 14, 16, 6);
    layout->setSpacing(12);
    // This has to come before the top bar is added to the layout, as m_topBar is null until the
    // shell is built.
    buildShell(std::move(timing.daysTimer));
    layout->addWidget(m_topBar);
    layout->addWidget(m_figures);
    layout->addWidget(m_work, 1);
    layout->addWidget(m_statusBar);

    m_list->setKeyHandler([this](int key) { return listKey(key); });
    // If the clicked mail has left the state meanwhile, entryOf finds nothing and the selection is
    // cleared. selectId differs: there an unknown id leaves the selection alone.
    connect(m_list, &MailListPanel::clicked, this, [this](const QString &id) { select(entryOf(id)); });
    connect(m_list, &MailListPanel::menuRequested, this, &DesktopHome::rowMenu);
    connect(m_empty, &EmptyPane::settingsRequested, this, [this] {
        if (screenSlots().desktopSettings)
            screenSlots().desktopSettings(this, m_state, QString());
    });
    connect(m_stats, &StatsCache::loaded, this, &DesktopHome::rebuild);
    connect(&m_state, &app::AppState::changed, this, &DesktopHome::rebuild);
    connect(&app::i18n::languageNotifier(), &app::i18n::LanguageNotifier::changed, this, &DesktopHome::rebuild);
    rebuild();
}

// The page goes before the state's listeners do: it clears the open order.
DesktopHome::~DesktopHome()
{
    delete m_page;
}

QCoro::Task<> DesktopHome::refreshWithAlert()
{
    return m_refresh->refreshWithAlert();
}

void DesktopHome::select(std::optional<mail::MailHeader> entry)
{
    m_selected = std::move(entry);
    m_status.clear();
    rebuild();
    m_list->setFocus(Qt::OtherFocusReason);
}

// No id, or one that is not in the full list, changes nothing: selection, status text and focus
// stay as they are.
void DesktopHome::selectId(const std::optional<QString> &id)
{
    if (!id)
        return;
    if (std::optional<mail::MailHeader> entry = entryOf(*id))
        select(std::move(entry));
}

void DesktopHome::setStatus(QString text)
{
    m_status = std::move(text);
    rebuild();
}

void DesktopHome::setSearch(QString text)
{
    m_search = std::move(text);
    rebuild();
}

// Both rebuild and listKey take the list from here, so the row positions used for the arrow keys
// follow the same filter and order as the rows on screen.
QList<mail::MailHeader> DesktopHome::visible() const
{
    return visibleEntries(m_state.allMails(), m_state.settings().onlyOrders, m_search,
                          [this](const mail::MailHeader &entry) { return m_state.isOrder(entry); });
}

int DesktopHome::listColumn() const
{
    return m_work->column();
}

// Returns a copy, so the caller can keep the entry after the state's mail list has changed.
std::optional<mail::MailHeader> DesktopHome::entryOf(const QString &id) const
{
    const QList<mail::MailHeader> all = m_state.allMails();
    const auto found =
        std::find_if(all.cbegin(), all.cend(), [&id](const mail::MailHeader &entry) { return entry.id == id; });
    if (found == all.cend())
        return std::nullopt;
    return *found;
}

int DesktopHome::orderMinimumWidth() const
{
    // The list gives way before the order's table and its mail pane do.
    const std::optional<int> wanted = m_page ? m_page->deskWantedWidth() : std::nullopt;
    return wanted.value_or(deskMinimumWidth(m_state.settings().emailPane, paneWidthFirst));
}

// Can run at any notice, as it derives everything from the state and the stored selection, search
// and status. The order of its steps matters: the list marks the selected row, so the selection is
// settled first, and the tab order is set once the page is the final one.
void DesktopHome::rebuild()
{
    const QList<mail::MailHeader> all = m_state.allMails();
    // A page with an order holds its selection even when its mail has dropped out of the list, so
    // a refresh does not close an order being worked on.
    if (m_selected && !keepsSelection(m_selected->id, all, m_page && m_page->order()))
        m_selected.reset();
    const auto orderOrScan = [this](const mail::MailHeader &entry) {
        return m_state.isOrder(entry) || app::AppState::isScan(entry.id);
    };
    // Counts over all mails, so neither the search nor the orders-only filter changes the figure.
    // The list header below counts the shown rows instead.
    const int toSend =
        toSendCount(all, orderOrScan, [this](const QString &id) { return m_state.sentIds().contains(id); });

    const QList<mail::MailHeader> shown = visible();
    MailListContent content;
    content.header = listHeaderText(int(shown.size()), shownDays());
    content.error = m_state.inboxError();
    content.notice = m_state.warning();
    content.spinner = m_state.loading();
    for (const mail::MailHeader &entry : shown) {
        const bool scan = app::AppState::isScan(entry.id);
        const MailRowFacts facts{.order = m_state.isOrder(entry),
                                 .sent = m_state.sentIds().contains(entry.id),
                                 .scan = scan,
                                 .selected = m_selected && m_selected->id == entry.id,
                                 .openedMarked = m_state.settings().markRead && m_state.readIds().contains(entry.id)};
        content.rows.append({entry.id, mailRowLook(entry, facts), avatarLookOf(m_state, entry),
                             mailPillOf(m_state, entry), timeAgo(entry.date, m_state.clock())});
    }
    m_list->setContent(content);

    syncOrderPane();

    // Taken after syncOrderPane because removing a page clears the open order; a plain pointer
    // fetched earlier could point to an order that is gone.
    const app::Order *open = m_state.currentOrder().get();
    m_figures->setFigures(keyFigures(toSend, m_stats->records(m_state.sentIds().size()), open, m_state.clock()));
    const int missed =
        open ? int(missedLines(*open, [this](const QString &line) { return m_state.looksMissing(line); }).size()) : 0;
    m_statusBar->setTexts(
        statusLeft(m_status, open, missed, m_state.loading()),
        statusRight(m_state.catalog() ? std::optional(m_state.catalog()->items().size()) : std::nullopt,
                    m_state.demoMode()));
    updateShell(toSend);
    // A page that came, went or now wants another width changes the limit on the list column
    // without any resize event, so the parts are placed again here.
    m_work->place();
    keepTabOrder();
}

void DesktopHome::keepTabOrder()
{
    // Set again at every rebuild: controls shown, hidden or made anew never move
    // the clerk's way through the order, which ends in the mail list.
    QList<QWidget *> chain = m_page ? m_page->tabChain() : QList<QWidget *>();
    chain << m_list;
    // Links neighbours pairwise: for two page controls and the list, first to second, then second
    // to list. Without a page the chain holds just the list and there is nothing to link.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// Brings the pane in line with the selection. While the selected id equals m_pageId the page is
// left alone, which is what keeps its edits through a rebuild; otherwise the old page goes first
// and a new one is made if an entry is selected.
void DesktopHome::syncOrderPane()
{
    const std::optional<QString> wanted = m_selected ? std::optional(m_selected->id) : std::nullopt;
    if (m_page && (!wanted || *wanted != m_pageId)) {
        // m_page is emptied before the delete, so code that runs during the deletion, such as the
        // width rule, cannot reach a half-destroyed page.
        OrderPage *gone = std::exchange(m_page, nullptr);
        m_work->pane()->removeWidget(gone);
        delete gone;
        m_pageId.clear();
    }
    if (wanted && !m_page) {
        // An order the assistant opened is shown as it stands, with its edits.
        const std::shared_ptr<app::Order> &current = m_state.currentOrder();
        // The page's callbacks hold this guarded pointer. The queued calls use it as their context
        // object, so Qt drops them if the home screen is destroyed before they run, and the inner
        // lambdas need no check of their own.
        const QPointer<DesktopHome> self(this);
        OrderPage::Host host{
            .order = current && current->header.id == *wanted ? current : nullptr,
            // Both come from inside the page, which must not go while it runs.
            .onClose =
                [self] {
                    QMetaObject::invokeMethod(
                        self, [self] { self->select(std::nullopt); }, Qt::QueuedConnection);
                },
            .onStatus =
                [self](QString text) {
                    QMetaObject::invokeMethod(
                        self, [self, text] { self->setStatus(text); }, Qt::QueuedConnection);
                },
            .services = dispatchServices(),
        };
        m_pageId = *wanted;
        m_page = new OrderPage(m_state, *m_selected, std::move(host), this);
        m_work->pane()->addWidget(m_page);
    }
    if (m_page) {
        m_work->pane()->setCurrentWidget(m_page);
        return;
    }
    m_empty->setContent(emptyPaneLook(m_state.settings().logoWatermark, m_state.catalog() != nullptr,
                                      m_state.demoMode(), m_state.loading()),
                        m_state.logo(), bool(screenSlots().desktopSettings));
    m_work->pane()->setCurrentWidget(m_empty);
}

bool DesktopHome::listKey(int key)
{
    const QList<mail::MailHeader> shown = visible();
    // Stays -1 when nothing is selected or the filter hides the selected entry. Down then selects
    // row 0, and Delete does nothing, even if the hidden entry is a scan.
    int index = -1;
    if (m_selected)
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].id == m_selected->id)
                index = i;
    const bool deletable = m_selected && app::AppState::isScan(m_selected->id);
    // The ui:: prefix is needed: without it the name would find this member function instead of
    // the free rule. The result tells the list whether the key was used; false means it was not.
    const ListKey effect = ui::listKey(key, index, int(shown.size()), deletable);
    switch (effect.effect) {
    case ListKey::Effect::select:
        select(shown[effect.index]);
        return true;
    case ListKey::Effect::deleteScan:
        platform::runInBackground(m_commands->deleteScan(*m_selected));
        return true;
    case ListKey::Effect::ignored:
        return false;
    }
    return false;
}

void DesktopHome::rowMenu(const QString &id, const QPoint &globalPosition)
{
    const std::optional<mail::MailHeader> entry = entryOf(id);
    if (!entry)
        return;
    // Selecting first makes the highlighted row and the open page match the entry the menu acts
    // on.
    select(entry);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // popup returns at once, so the menu must live on after this method and deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The header is copied into the action because the selection may be another by the time it is
    // chosen. Whether the action is enabled is settled when the menu opens and does not follow
    // later changes.
    if (app::AppState::isScan(entry->id))
        menu->addAction(app::i18n::tr(QStringLiteral("🗑  Διαγραφή σάρωσης")), this,
                        [this, header = *entry] { platform::runInBackground(m_commands->deleteScan(header)); })
            ->setEnabled(!m_commands->busy());
    menu->addAction(app::i18n::tr(QStringLiteral("⟳  Ανανέωση email")), this,
                    [this] { platform::runInBackground(m_state.refresh()); });
    menu->popup(globalPosition);
}

// The texts are taken by value so that they belong to the coroutine. Nothing after the wait
// touches the dialog or this widget.
QCoro::Task<> DesktopHome::info(QString title, QString text)
{
    auto *dialog = new WindowDialog(this);
    dialog->setObjectName(QStringLiteral("infoDialog"));
    dialog->setTitle(title);
    QLabel *body = plainLabel(dialog, QStringLiteral("infoText"));
    body->setText(text);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dialog->setContent(body);
    dialog->setContentWidth(infoColumnWidth);
    dialog->addButton(QStringLiteral("OK"), dialogYes, true);
    const Reply<int> reply = dialog->open();
    co_await reply;
}

}  // namespace ui
