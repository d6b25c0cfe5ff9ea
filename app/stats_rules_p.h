#pragma once

#include "engine/learned_store_map.h"
#include "platform/clock.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Rules that the statistics aggregates share.
namespace app {

// A customer's name as records are matched by it: trimmed, in lower case.
QString customerNameKey(const QString &name);

// The calendar day of a moment in the clock's time zone. Days are told by their
// dates, never by dividing durations by 24 hours, so that a day across a change
// of clocks still counts as one.
QDate localDay(const QDateTime &time, const platform::Clock &clock);

// The text counted most often, the first met of equal counts; empty for none.
QString mostCounted(const engine::InsertionOrderedMap<QString, int> &counts);

// The days in ascending order.
QList<QDate> ascending(const QSet<QDate> &days);

// The usual gap in whole days between ascending distinct days: the median of
// the gaps, the upper middle for an even count. None with fewer than two days.
std::optional<int> medianGap(const QList<QDate> &days);

// The ordering rhythm in Greek ("κάθε Τρίτη", "κάθε 10 ημέρες", …) of the days
// the gap was taken from.
QString usualText(const QList<QDate> &days, int gap);

}  // namespace app
