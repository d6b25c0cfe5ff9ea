#pragma once

// What the desktop main window decides, without widgets: the one-minute
// refresh and its alert, the selection, the list column's width, the mail
// list's keys, rows and header, and the pane shown without an entry.
#include "mail/mail_types.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace ui {

inline constexpr std::chrono::seconds refreshEvery{60};

// The system's alert sound, behind a sink that tests replace.
class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;
};
AlertSound &systemAlertSound();

// A repeating timer, behind an interface that tests replace.
class Ticker {
public:
    virtual ~Ticker() = default;
    virtual void start(std::chrono::milliseconds every, std::function<void()> tick) = 0;
};
std::unique_ptr<Ticker> qtTicker();

// The window's refresh: every tick unless one runs, and the refresh button;
// both sound the alert when the refresh left new mail counted. A full page over
// the window stops neither: the clerk hears of new mail while reading a report.
// The ticks end with the cycle, which lives as long as the window. Other
// refreshes (the row menu, the days menu) call the state directly.
class RefreshCycle final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool()> refreshRunning;
        std::function<QCoro::Task<>()> refresh;
        std::function<int()> newCount;
    };

    // The first tick comes one period after creation: the state's start-up
    // runs the first refresh.
    RefreshCycle(std::unique_ptr<Ticker> ticker, AlertSound &sound, Hooks hooks, QObject *parent = nullptr);

    void tick();
    // Awaits the refresh; the alert only while this cycle still exists.
    QCoro::Task<> refreshWithAlert();

private:
    std::unique_ptr<Ticker> m_ticker;
    AlertSound &m_sound;
    Hooks m_hooks;
};

// The selected entry stays while the full list holds its id, and while its page
// shows an order, so that a days window sliding past it drops no edits.
bool keepsSelection(const QString &selectedId, const QList<mail::MailHeader> &all, bool pageShowsOrder);

// The entries of the full list that are orders or scans and not sent yet.
int toSendCount(const QList<mail::MailHeader> &all, const std::function<bool(const mail::MailHeader &)> &orderOrScan,
                const std::function<bool(const QString &)> &sent);

// The entries the list shows, in the list's order: only orders when asked, and
// those whose sender and subject hold the query (both compared by norm).
QList<mail::MailHeader> visibleEntries(const QList<mail::MailHeader> &all, bool onlyOrders, const QString &query,
                                       const std::function<bool(const mail::MailHeader &)> &isOrder);

inline constexpr int listWidthStart = 380;
inline constexpr int listWidthMin = 300;
inline constexpr int listWidthMax = 900;
inline constexpr int splitterStrip = 14;

// The list column's width (the splitter included) for the wanted width: at
// least the minimum, and at most what leaves the order pane its own minimum
// width, kept within [300, 900].
int listColumnWidth(double wanted, int workWidth, int orderMinimumWidth);

struct ListKey {
    enum class Effect { ignored, select, deleteScan };
    Effect effect = Effect::ignored;
    int index = -1;  // the entry to select
    bool operator==(const ListKey &) const = default;
};
// Arrow down and up move within the visible list (down from nothing selects the
// first); Delete removes a selected scan. Everything else is left to the screen.
ListKey listKey(int key, int selectedIndex, int count, bool selectedIsScan);

enum class RowBackground { none, selected, opened };

struct MailRowLook {
    QString name;
    bool bold = false;   // an order not sent yet
    bool muted = false;  // sent
    QString subject;
    RowBackground background = RowBackground::none;
    QString tooltip;
    bool operator==(const MailRowLook &) const = default;
};
struct MailRowFacts {
    bool order = false;
    bool sent = false;
    bool scan = false;
    bool selected = false;
    bool openedMarked = false;  // opened, with the setting markRead on
};
MailRowLook mailRowLook(const mail::MailHeader &entry, MailRowFacts facts);

// "{count} · τελευταίες {days} ημέρες", translated.
QString listHeaderText(int count, int days);

struct EmptyPaneLook {
    bool watermark = false;
    bool setup = false;  // the start text with the settings button
    QString text;
    bool operator==(const EmptyPaneLook &) const = default;
};
// The start text only once the start-up has ended without a catalog: one that
// waits (for a locked keyring, say) may still load it.
EmptyPaneLook emptyPaneLook(bool watermarkOn, bool hasCatalog, bool demo, bool loading = false);

}  // namespace ui
