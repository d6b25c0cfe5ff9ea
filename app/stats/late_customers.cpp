/*
 * Groups the records of the last 183 days by customer and compares the days since each one's last
 * order with the median gap between order days.
 */
#include "app/stats/late_customers.h"

#include "app/stats/stats_rules_p.h"

#include <QSet>

#include <algorithm>

namespace app {

namespace {

// The days form a set, so several orders on one day count once and add no gap of 0.
struct Orders {
    QString name;
    QSet<QDate> days;
    engine::InsertionOrderedMap<QString, int> reps;
};

}  // namespace

QList<LateCustomer> lateCustomers(const QList<OrderStat> &records, const platform::Clock &clock)
{
    const QDate today = clock.today();
    const QDate windowStart = today.addDays(-183);
    const LocalDays localDays(clock);
    engine::InsertionOrderedMap<QString, Orders> customers;
    for (const OrderStat &record : records) {
        const QDate day = localDays.of(record.time);
        if (day < windowStart)
            continue;
        // The prefix keeps a code apart from an equal name. A key of two characters is the prefix
        // alone, so the record names no customer.
        const QString key = record.customerCode.isEmpty() ? QStringLiteral("n:") + customerNameKey(record.customer)
                                                          : QStringLiteral("c:") + record.customerCode;
        if (key.size() == 2)
            continue;
        Orders &orders = customers[key];
        orders.name = record.customer.isEmpty() ? record.customerCode : record.customer;
        orders.days.insert(day);
        if (!record.rep.isEmpty())
            ++orders.reps[record.rep];
    }
    QList<LateCustomer> late;
    for (const auto &[key, orders] : customers) {
        if (orders.days.size() < 4)
            continue;
        const QList<QDate> days = ascending(orders.days);
        const int gap = *medianGap(days);
        if (gap < 1 || gap > 45)
            continue;
        // With a gap of 7, 10 days are too few (20 < 21) and 11 are enough. With a gap of 2 the
        // second test decides: 4 days are only 2 over, 5 are late.
        const int since = int(days.last().daysTo(today));
        // At least one and a half usual gaps, in whole numbers.
        if (2 * since < 3 * gap || since - gap < 3)
            continue;
        late.append({orders.name, usualText(days, gap), mostCounted(orders.reps), since, since - gap});
    }
    std::stable_sort(late.begin(), late.end(),
                     [](const LateCustomer &a, const LateCustomer &b) { return a.overdue > b.overdue; });
    return late;
}

}  // namespace app
