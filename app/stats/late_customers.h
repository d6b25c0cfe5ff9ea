#pragma once

#include "app/stats/order_stat.h"
#include "platform/clock.h"

#include <QList>
#include <QString>

namespace app {

// A customer whose usual next order is overdue.
struct LateCustomer {
    QString name;
    QString rhythm;
    QString rep;        // who recorded most of the customer's orders; empty when no one
    int daysSince = 0;  // calendar days since the last order day
    int overdue = 0;    // daysSince minus the usual gap

    bool operator==(const LateCustomer &) const = default;
};

// Customers of the last 183 days with at least 4 order days and a usual gap of
// 1 to 45 days whose last order is at least one and a half gaps and 3 days past
// that gap behind; most overdue first.
QList<LateCustomer> lateCustomers(const QList<OrderStat> &records,
                                  const platform::Clock &clock = platform::systemClock());

}  // namespace app
