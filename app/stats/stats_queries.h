#pragma once

#include "app/stats/order_stat.h"
#include "platform/clock.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// True when the record belongs to the customer: by code when both codes are
// known, else by the name trimmed and in lower case (never by an empty name).
bool sameCustomer(const OrderStat &record, const QString &name, const QString &code);

struct Duplicate {
    OrderStat record;
    int shared = 0;  // distinct item codes the record shares with the order
};

// A record of the same customer from the last 48 hours, other than the order's
// own, that shares at least 2 of the order's item codes (1 when it has one) and
// at least three fifths of them; the one sharing most wins, then the later one.
std::optional<Duplicate> duplicateOf(const QList<OrderStat> &records, const QStringList &codes, const QString &name,
                                     const QString &code, const QString &id,
                                     const platform::Clock &clock = platform::systemClock());

// The customer's newest record that has an item; of equal times the first.
std::optional<OrderStat> lastOrderOf(const QList<OrderStat> &records, const QString &name, const QString &code);

// The records of one calendar day in the clock's time zone, by delivery date or
// by recording time, in their given order.
QList<OrderStat> ordersOn(const QList<OrderStat> &records, const QDate &day, bool byDelivery,
                          const platform::Clock &clock = platform::systemClock());

}  // namespace app
