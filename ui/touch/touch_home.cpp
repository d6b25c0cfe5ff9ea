/*
 * Holds what the touch layouts share: the search, the filter, the selected entry and the actions
 * behind their buttons. The layouts read derived values from it, such as the visible entries,
 * figures and banners, and are told by one changed signal to read them again. Opening an entry
 * depends on the page's width: a wide page selects it for the pane, a narrow one pushes an order
 * page. Deleting a scan and starting a new order are coroutines that wait on a dialog, so they
 * check again afterwards what may have changed meanwhile.
 */
#include "ui/touch/touch_home.h"

#include "app/app_state.h"
#include "app/storage/translation.h"
#include "app/system/error_text.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"
#include "ui/assist/assistant_page.h"
#include "ui/common/home_view_p.h"
#include "ui/common/host_services.h"
#include "ui/common/page_stack.h"
#include "ui/common/screen_operation.h"
#include "ui/common/screen_slots.h"
#include "ui/common/snack_host.h"
#include "ui/common/window_dialog.h"
#include "ui/order/order_page.h"
#include "ui/touch/new_order_sheet.h"
#include "ui/touch/new_order_ways_p.h"
#include "ui/touch/touch_home_parts_p.h"

#include <QWidget>

#include <algorithm>

namespace ui {

// A child of the page, so it goes when the page does. The ways get openId as their last step,
// which is how a newly stored scan comes to be shown.
TouchHome::TouchHome(app::AppState &state, QWidget *page)
    : QObject(page)
    , m_state(state)
    , m_page(page)
    , m_stats(new StatsCache([this] { return m_state.loadStats(); }, this))
    , m_ways(newOrderWays(
          state, page, [this](QString id) { openId(id); }, this))
{
    // Statistics loaded later and a way starting or ending both change what the layouts show, so
    // they are passed on as the same signal.
    connect(m_stats, &StatsCache::loaded, this, &TouchHome::changed);
    connect(m_ways, &NewOrderWays::busyChanged, this, &TouchHome::changed);
}

void TouchHome::setSearch(QString text)
{
    // An unchanged text emits nothing, so writing the same search back does not set off another
    // rebuild.
    if (text == m_search)
        return;
    m_search = std::move(text);
    emit changed();
}

void TouchHome::setFilter(ListFilter filter)
{
    m_filter = filter;
    emit changed();
}

void TouchHome::select(std::optional<mail::MailHeader> entry)
{
    m_selected = std::move(entry);
    emit changed();
}

// Resets without emitting changed: the tablet calls this from its rebuild, which answers that very
// signal, and would otherwise start over inside itself.
void TouchHome::keepSelection(bool pageShowsOrder)
{
    if (m_selected && !keepsSelection(m_selected->id, m_state.allMails(), pageShowsOrder))
        m_selected.reset();
}

QList<mail::MailHeader> TouchHome::visible() const
{
    return touchVisibleEntries(
        m_state.allMails(), m_filter, m_search,
        [this](const mail::MailHeader &entry) { return m_state.isOrder(entry); },
        [this](const QString &id) { return m_state.sentIds().contains(id); });
}

// Counts over all mails, not the visible ones, so neither the search nor the filter changes the
// number.
int TouchHome::toSend() const
{
    return toSendCount(
        m_state.allMails(), [this](const mail::MailHeader &entry) { return m_state.isOrder(entry); },
        [this](const QString &id) { return m_state.sentIds().contains(id); });
}

QList<KeyFigure> TouchHome::figures(bool tablet)
{
    return touchFigures(toSend(), m_stats->records(m_state.sentIds().size()), m_state.currentOrder().get(),
                        m_state.clock(), tablet);
}

QList<HomeBanner> TouchHome::banners(bool tablet) const
{
    const std::optional<app::AppUpdate> &update = m_state.update();
    // The version is passed as an optional of its own: no known update means no value, not an
    // empty version.
    return homeBanners({.updateVersion = update ? std::optional(update->version) : std::nullopt,
                        .demo = m_state.demoMode(),
                        .hasCatalog = m_state.catalog() != nullptr,
                        .loading = m_state.loading(),
                        .error = m_state.inboxError(),
                        .warning = m_state.warning()},
                       tablet);
}

QString TouchHome::sourceLine(bool tablet) const
{
    return homeSourceLine(m_state.settings().salesName, m_state.demoMode(), m_state.source().label(),
                          m_state.lastRefresh(), tablet);
}

TileLook TouchHome::tileLookOf(const mail::MailHeader &entry, bool selected) const
{
    // The opened mark needs both the setting and the entry's id among those read, so with the
    // setting off read entries look like unread ones.
    return tileLook(entry, {.order = m_state.isOrder(entry),
                            .sent = m_state.sentIds().contains(entry.id),
                            .scan = app::AppState::isScan(entry.id),
                            .selected = selected,
                            .openedMarked = m_state.settings().markRead && m_state.readIds().contains(entry.id)});
}

// The limit itself counts as wide, and a page that has gone counts as narrow.
bool TouchHome::wide() const
{
    return m_page && m_page->width() >= tabletMinWidth;
}

void TouchHome::openMail(const mail::MailHeader &entry)
{
    if (wide()) {
        select(entry);
        return;
    }
    // Without a page or a stack around it the call does nothing. Unlike the tablet's pane, the
    // pushed page gets neither an onClose nor the embedded flag.
    if (PageStack *stack = m_page ? PageStack::of(m_page) : nullptr) {
        OrderPage::Host host;
        host.services = dispatchServices();
        stack->push(new OrderPage(m_state, entry, std::move(host)));
    }
}

void TouchHome::openId(const QString &id)
{
    // The local list keeps the found entry alive while openMail uses it by reference, even if the
    // state's mails change during the call.
    const QList<mail::MailHeader> all = m_state.allMails();
    const auto found =
        std::find_if(all.cbegin(), all.cend(), [&id](const mail::MailHeader &entry) { return entry.id == id; });
    // A way can end long after it began. If the user has left this page by then, the new entry is
    // not opened over what they are looking at.
    if (found != all.cend() && m_page && m_page->isVisible())
        openMail(*found);
}

void TouchHome::statistics()
{
    if (screenSlots().statistics && m_page)
        screenSlots().statistics(m_page, m_state);
}

void TouchHome::assistantOrInfo()
{
    if (!m_page)
        return;
    // With the assistant switched off the same button leads to the help on using the program, with
    // a text that says why.
    if (m_state.settings().aiAssistant) {
        AssistantPage::open(m_page, m_state);
        return;
    }
    if (screenSlots().orderHelp)
        screenSlots().orderHelp(
            m_page, m_state,
            app::i18n::tr(QStringLiteral("Ο Βοηθός AI δεν είναι ενεργός (Ρυθμίσεις → AI). Μέχρι τότε "
                                         "απαντώ σε ερωτήσεις για τη χρήση της εφαρμογής.")));
}

void TouchHome::settings()
{
    if (!m_page)
        return;
    // The desktop and the other devices have separate settings slots; an unfilled slot makes the
    // tap do nothing.
    if (m_state.isDesktop()) {
        if (screenSlots().desktopSettings)
            screenSlots().desktopSettings(m_page, m_state, QString());
    } else if (screenSlots().settingsPage) {
        screenSlots().settingsPage(m_page, m_state);
    }
}

void TouchHome::bannerAction(HomeBanner::Action action)
{
    switch (action) {
    case HomeBanner::Action::update:
        if (screenSlots().updateDialog && m_page)
            screenSlots().updateDialog(m_page, m_state);
        break;
    case HomeBanner::Action::settings:
        settings();
        break;
    case HomeBanner::Action::none:
        break;
    }
}

QCoro::Task<> TouchHome::refresh()
{
    // The task is passed on unawaited, so each caller decides: the buttons run it in the
    // background.
    return m_state.refresh();
}

QCoro::Task<> TouchHome::deleteScan(mail::MailHeader entry)
{
    // m_deletion runs the question and the deletion as one operation. A UserError from either ends
    // as a snack message, provided the page is still there to show it.
    auto deleting =
        m_deletion.run([this, entry] { return askAndDelete(entry); },
                       [this](const base::UserError &error) {
                           if (m_page)
                               showSnack(m_page, app::i18n::trf(QStringLiteral("Δεν σβήστηκε η σάρωση: {0}"),
                                                                app::shownMessage(error)));
                       });
    co_await std::move(deleting);
}

// The entry is taken by value, so it stays in the coroutine's frame through both waits, whatever
// happens to the list it came from.
QCoro::Task<> TouchHome::askAndDelete(mail::MailHeader entry)
{
    if (!app::AppState::isScan(entry.id) || !m_page)
        co_return;
    const platform::Guard guard(this);
    WindowDialog *dialog =
        questionDialog(m_page, QStringLiteral("deleteScanDialog"), app::i18n::tr(QStringLiteral("Διαγραφή")),
                       app::i18n::tr(QStringLiteral("Να σβηστεί αυτή η φωτογραφία/μήνυμα από την εφαρμογή;")),
                       QStringLiteral("Άκυρο"), QStringLiteral("Διαγραφή"));
    const Reply<int> reply = dialog->open();
    const std::optional<int> answer = co_await guard(reply);
    // An empty answer is also unequal to dialogYes, so anything short of a clear yes keeps the
    // scan.
    if (answer != dialogYes)
        co_return;
    // The order pane closes before its scan goes.
    if (m_selected && m_selected->id == entry.id)
        select(std::nullopt);
    // select has already emitted changed by now, and a layout connected to it directly has closed
    // the order's page before this starts.
    QCoro::Task<> deleting = m_state.deleteScan(entry.id);
    co_await guard(std::move(deleting));
}

QCoro::Task<> TouchHome::newOrder()
{
    // The button is disabled while a way runs, but only after a rebuild; this check holds for
    // other callers too.
    if (m_ways->busy() || !m_page)
        co_return;
    const platform::Guard guard(this);
    QCoro::Task<std::optional<OrderWay>> choosing = chooseOrderWay(m_page, m_state.isDesktop());
    const std::optional<OrderWay> way = co_await guard(std::move(choosing));
    // The page may have been hidden or destroyed while the sheet was open, so both are tested
    // again before a way starts.
    if (!way || !m_page || !m_page->isVisible())
        co_return;
    QCoro::Task<> running = m_ways->run(*way);
    co_await guard(std::move(running));
}

}  // namespace ui
