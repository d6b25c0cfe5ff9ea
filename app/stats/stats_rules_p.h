#pragma once

#include "engine/learned_store_map.h"
#include "platform/clock.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

// Rules that the statistics aggregates share.
namespace app {

// A customer's name as records are matched by it: trimmed, in lower case.
QString customerNameKey(const QString &name);

// The calendar days of moments in the clock's time zone. Days are told by their
// dates, never by dividing durations by 24 hours, so that a day across a change
// of clocks still counts as one.
class LocalDays {
public:
    explicit LocalDays(const platform::Clock &clock);

    // A moment in the system's local time already holds its day there, which
    // spares the conversion (a call to the C library's mktime) for every record
    // read from the file.
    QDate of(const QDateTime &time) const
    {
        return m_zoneIsSystem && time.timeSpec() == Qt::LocalTime ? time.date() : converted(time);
    }
    // The same by converting every moment: the reference for of().
    QDate converted(const QDateTime &time) const { return time.toTimeZone(m_zone).date(); }

private:
    QTimeZone m_zone;
    bool m_zoneIsSystem;
};

// The text counted most often, the first met of equal counts; empty for none.
QString mostCounted(const engine::InsertionOrderedMap<QString, int> &counts);

// The days in ascending order.
QList<QDate> ascending(const QSet<QDate> &days);

// The usual gap in whole days between ascending distinct days: the median of
// the gaps, the upper middle for an even count. None with fewer than two days.
std::optional<int> medianGap(const QList<QDate> &days);

// The ordering rhythm ("κάθε Τρίτη", "κάθε 10 ημέρες", …) of the days the gap
// was taken from, in the display language.
QString usualText(const QList<QDate> &days, int gap);

}  // namespace app
