#pragma once

// What the desktop window's sidebar, top bar and support dialogs decide,
// without widgets: widths and tooltips of the sidebar, the top bar's texts, the
// debounce of the days choice, and the texts of the about and report dialogs.
#include "app/system/problem_report.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

inline constexpr int sidebarOpenWidth = 248;
inline constexpr int sidebarCollapsedWidth = 76;
inline constexpr std::chrono::milliseconds sidebarSlide{170};
inline constexpr std::chrono::milliseconds daysDebounce{600};

// The sidebar opens while pinned or hovered; hovered alone it lies over the
// content with a shadow, so the content stays inset by the collapsed width.
struct SidebarModel {
    bool pinned = false;
    bool hover = false;

    bool open() const { return pinned || hover; }
    int width() const { return open() ? sidebarOpenWidth : sidebarCollapsedWidth; }
    int contentInset() const { return pinned ? sidebarOpenWidth : sidebarCollapsedWidth; }
    bool shadow() const { return hover && !pinned; }
};

// The item's tip, else the tooltip table's sentence of its label; collapsed,
// the label as shown leads. Empty: no tooltip.
QString navTooltip(const QString &greekLabel, const QString &shownLabel, const std::optional<QString> &tip, bool open);

enum class BadgeSpot { none, onIcon, rowEnd };
BadgeSpot badgeSpot(int count, bool open);

QString pinTooltip(bool pinned);
// The line under the product name.
QString sidebarSubtitle(const QString &companyName);
QString versionLine(bool open);

// "{source} · ανανέωση 10:42 · 3 νέα": where the mail comes from, when it was
// last read and how much that found.
QString topSubtitle(bool demo, const QString &sourceLabel, const std::optional<QDateTime> &lastRefresh, int newCount);
QString daysLabel(int days);

struct DayChoice {
    int days = 0;
    QString label;
    bool current = false;
    bool operator==(const DayChoice &) const = default;
};
QList<DayChoice> dayMenu(int current);

// A one-shot timer, behind an interface that tests replace.
class OneShot {
public:
    virtual ~OneShot() = default;
    // Restarts the timer; a pending shot is dropped.
    virtual void start(std::chrono::milliseconds after, std::function<void()> shot) = 0;
    virtual void cancel() = 0;
};
std::unique_ptr<OneShot> qtOneShot();

// The days choice: shown at once, saved and refreshed once the clerk has
// stopped choosing. Its refresh is a new one: one that already runs lists the
// old number of days, so it is waited for first, never joined. Going away
// drops a pending choice.
class DaysDebouncer final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<QCoro::Task<>(int days)> save;
        std::function<bool()> refreshRunning;
        std::function<QCoro::Task<>()> refresh;
        std::function<void(QString message)> failed;
    };
    DaysDebouncer(std::unique_ptr<OneShot> timer, Hooks hooks, QObject *parent = nullptr);
    ~DaysDebouncer() override;

    void choose(int days);
    // The chosen days not saved yet.
    const std::optional<int> &pending() const { return m_pending; }

signals:
    void chosen();

private:
    QCoro::Task<> apply(int days);

    std::unique_ptr<OneShot> m_timer;
    Hooks m_hooks;
    std::optional<int> m_pending;
};

// The maker's contact for the about and remote-help dialogs.
QStringList contactLines();
QStringList aboutLines(const std::optional<QString> &accountEmail, const QStringList &contacts);
// The technician's line of the remote-help dialog.
QString remoteHelpIdLine(const std::optional<QString> &accountEmail);
// What the report dialog says once the report is made.
QString reportMessage(const app::ReportOutcome &outcome);

}  // namespace ui
