#pragma once

// The short texts of times and numbers that every screen shows.
#include "platform/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ui {

// "τώρα" under a minute, minutes with a prime under an hour, else the time of day.
QString timeAgo(const QDateTime &time, const platform::Clock &clock = platform::systemClock());

// Hour and minute, two digits each: "09:05".
QString hhmm(const QDateTime &time);

// At most two decimals with a decimal comma, trailing zeros dropped; "?" for
// none or a value that is not a finite number.
QString fmt(std::optional<double> number);

// "1 θέλει έλεγχο", "3 θέλουν έλεγχο": the rows of an order still to check.
QString rowsToCheckText(int count);

// A quantity in its shortest decimal form with a decimal comma: 3 for 3.0,
// 2,5 for 2.5; "?" for a value that is not a finite number.
QString quantityNumber(double number);

}  // namespace ui
