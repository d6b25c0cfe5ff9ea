#pragma once

#include "platform/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// A delivery date that a message states, with the line that states it.
struct DeliveryDate {
    QDate date;
    QString line;  // trimmed

    bool operator==(const DeliveryDate &) const = default;
};

// The first line (the subject comes first) that asks for a delivery day:
// tomorrow, the day after, a day and month close ahead, or one weekday. Days
// count from the calendar date of `received` in the clock's time zone.
std::optional<DeliveryDate> deliveryDate(const QStringList &lines, const QDateTime &received,
                                         const platform::Clock &clock = platform::systemClock());

// The day of the week in the clerk's language: "Πέμπτη".
QString weekdayName(QDate date);

// "Πέμπτη 05/06", the weekday in Greek whatever the display language.
QString deliveryText(QDate date);

// "05/06/2025", as the order files carry it.
QString deliveryDmy(QDate date);

}  // namespace app
