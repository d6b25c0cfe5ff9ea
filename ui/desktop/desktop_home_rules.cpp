/*
 * Holds the decisions of the home screen apart from its widgets: timed refreshing with an alert,
 * and rules that turn mails, settings and widths into what is shown or done. RefreshCycle starts
 * its ticker on construction and reaches the inbox through hooks. The remaining rules keep no
 * state and take their facts as arguments, some as callbacks.
 */
#include "ui/desktop/desktop_home_rules_p.h"

#include "app/storage/counts.h"
#include "app/storage/translation.h"
#include "engine/text_keys.h"
#include "platform/background.h"
#include "platform/lifetime_guard.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

namespace ui {

namespace {

class SystemAlert final : public AlertSound {
public:
    void play() override { QApplication::beep(); }
};

class QtTicker final : public Ticker {
public:
    void start(std::chrono::milliseconds every, std::function<void()> tick) override
    {
        // A call adds another connection, so start is meant to be called once per ticker. The
        // connection ends with the timer, which this object owns.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(tick));
        m_timer.start(every);
    }

private:
    QTimer m_timer;
};

}  // namespace

AlertSound &systemAlertSound()
{
    // Created at the first call and kept until the program ends, so the reference handed out stays
    // valid for its holders.
    static SystemAlert alert;
    return alert;
}

std::unique_ptr<Ticker> qtTicker()
{
    return std::make_unique<QtTicker>();
}

RefreshCycle::RefreshCycle(std::unique_ptr<Ticker> ticker, AlertSound &sound, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_ticker(std::move(ticker))
    , m_sound(sound)
    , m_hooks(std::move(hooks))
{
    // Started last, when the sound and the hooks that tick needs are in place.
    m_ticker->start(refreshEvery, [this] { tick(); });
}

void RefreshCycle::tick()
{
    // A tick that meets a running refresh is dropped, not queued; the next tick tries again. A
    // direct call of refreshWithAlert does not make this check.
    if (!m_hooks.refreshRunning())
        platform::runInBackground(refreshWithAlert());
}

QCoro::Task<> RefreshCycle::refreshWithAlert()
{
    const platform::Guard guard(this);
    QCoro::Task<> refreshing = m_hooks.refresh();
    co_await guard(std::move(refreshing));
    // The count is read after the refresh has finished, so it reflects what that refresh brought
    // in.
    if (m_hooks.newCount() > 0)
        m_sound.play();
}

bool keepsSelection(const QString &selectedId, const QList<mail::MailHeader> &all, bool pageShowsOrder)
{
    return pageShowsOrder || std::any_of(all.cbegin(), all.cend(), [&selectedId](const mail::MailHeader &entry) {
               return entry.id == selectedId;
           });
}

// Three orders and one scan, with one of the orders sent, give 3.
int toSendCount(const QList<mail::MailHeader> &all, const std::function<bool(const mail::MailHeader &)> &orderOrScan,
                const std::function<bool(const QString &)> &sent)
{
    return int(std::count_if(all.cbegin(), all.cend(),
                             [&](const mail::MailHeader &entry) { return orderOrScan(entry) && !sent(entry.id); }));
}

QList<mail::MailHeader> visibleEntries(const QList<mail::MailHeader> &all, bool onlyOrders, const QString &query,
                                       const std::function<bool(const mail::MailHeader &)> &isOrder)
{
    // Query and mail text go through the same norm, so they are compared in one form. A query that
    // norm leaves empty switches the search off.
    const QString wanted = engine::norm(query);
    QList<mail::MailHeader> shown;
    for (const mail::MailHeader &entry : all) {
        if (onlyOrders && !isOrder(entry))
            continue;
        if (!wanted.isEmpty()
            && !engine::norm(entry.fromEmail + u' ' + entry.fromName + u' ' + entry.subject).contains(wanted))
            continue;
        shown.append(entry);
    }
    return shown;
}

int listColumnWidth(double wanted, int workWidth, int orderMinimumWidth)
{
    // The order's minimum is served first, but the bound never drops below listWidthMin, which
    // also keeps the next clamp's limits in order. With limits 300 and 600, a wish of 500 and an
    // order minimum of 800, a work width of 1200 gives 400; at 1000 the bound of 200 is raised to
    // 300.
    const int bound = std::clamp(workWidth - orderMinimumWidth, listWidthMin, listWidthMax);
    return int(std::clamp(wanted, double(listWidthMin), double(bound)));
}

// An index of -1 means no visible selection: Down goes to row 0 if there is one, Up does nothing.
// The ends do not wrap round.
ListKey listKey(int key, int selectedIndex, int count, bool selectedIsScan)
{
    switch (key) {
    case Qt::Key_Down:
        if (selectedIndex + 1 < count)
            return {ListKey::Effect::select, selectedIndex + 1};
        break;
    case Qt::Key_Up:
        if (selectedIndex >= 1)
            return {ListKey::Effect::select, selectedIndex - 1};
        break;
    case Qt::Key_Delete:
        if (selectedIndex >= 0 && selectedIsScan)
            return {ListKey::Effect::deleteScan, selectedIndex};
        break;
    default:
        break;
    }
    return {};
}

MailRowLook mailRowLook(const mail::MailHeader &entry, MailRowFacts facts)
{
    MailRowLook look;
    look.name = entry.fromName.isEmpty() ? entry.fromEmail : entry.fromName;
    // An unsent order is bold; a sent entry is muted whether or not it counts as an order. The two
    // never apply together.
    look.bold = facts.order && !facts.sent;
    look.muted = facts.sent;
    look.subject = entry.subject;
    if (entry.hasAttachments && !facts.scan)
        look.subject += QStringLiteral("  📎");
    // Selection wins over the opened mark when both hold.
    look.background = facts.selected       ? RowBackground::selected
                      : facts.openedMarked ? RowBackground::opened
                                           : RowBackground::none;
    QStringList tip;
    // Empty parts are left out, so the tooltip has no blank lines.
    for (const QString &part : {entry.fromName, entry.fromEmail, entry.subject})
        if (!part.isEmpty())
            tip.append(part);
    look.tooltip = tip.join(u'\n');
    return look;
}

QString listHeaderText(int count, int days)
{
    // The Greek adjective follows the number of days too.
    if (days == 1)
        return app::i18n::trf(QStringLiteral("{0} · τελευταία {1} ημέρα"), app::i18n::countText(count), days);
    return app::i18n::trf(QStringLiteral("{0} · τελευταίες {1} {2}"), app::i18n::countText(count), days,
                          app::i18n::tr(QStringLiteral("ημέρες")));
}

EmptyPaneLook emptyPaneLook(bool watermarkOn, bool hasCatalog, bool demo, bool loading)
{
    // The setup hint needs all three: no catalog, no demo and no loading under way. In other cases
    // the hint to pick a mail is shown.
    const bool setup = !hasCatalog && !demo && !loading;
    return {watermarkOn, setup,
            app::i18n::tr(setup ? QStringLiteral("Ξεκινήστε: ορίστε τον κατάλογο ειδών του ERP και τον λογαριασμό "
                                                 "email σας")
                                : QStringLiteral("Διαλέξτε ένα email από τα αριστερά\nή «Νέα παραγγελία» για "
                                                 "φωτογραφία ή μήνυμα Viber"))};
}

}  // namespace ui
