/*
 * Adds up a list of records in one pass and cuts a list down to its latest calendar days. Both
 * place a record through LocalDays, so with the same clock they agree on the day it belongs to.
 */
#include "app/stats/stats_totals.h"

#include "app/stats/report_numbers.h"
#include "app/stats/stats_rules_p.h"

namespace app {

Totals Totals::of(const QList<OrderStat> &records, const platform::Clock &clock)
{
    const LocalDays days(clock);
    Totals totals;
    for (const OrderStat &record : records) {
        ++totals.orders;
        totals.lines += record.lines;
        totals.autoLines += record.autoLines;
        totals.fixed += record.fixed;
        totals.unsure += record.unsure;
        // Customers are told apart by the name exactly as recorded, not by customerNameKey():
        // another spelling or case gets its own entry.
        CustomerCount &customer =
            totals.byCustomer[record.customer.isEmpty() ? QStringLiteral("Άγνωστος πελάτης") : record.customer];
        ++customer.orders;
        customer.lines += record.lines;
        for (const StatItem &item : record.items) {
            ItemCount &counted = totals.byItem[item.code];
            counted.name = item.name;
            counted.qty += quantityValue(item.piecesOrZero());
            ++counted.count;
        }
        ++totals.byRep[record.rep.isEmpty() ? QStringLiteral("—") : record.rep];
        ++totals.bySource[record.source];
        ++totals.byDay[days.of(record.time)];
    }
    return totals;
}

QList<OrderStat> recordsOfLastDays(const QList<OrderStat> &records, int days, const platform::Clock &clock)
{
    if (days == 0)
        return records;
    // Today counts as one of the days: for 7 on the 10th, adding -6 gives the 4th. There is no
    // upper bound, so records dated after today are kept too.
    const QDate first = clock.today().addDays(1 - days);
    const LocalDays localDays(clock);
    QList<OrderStat> found;
    for (const OrderStat &record : records)
        if (localDays.of(record.time) >= first)
            found.append(record);
    return found;
}

}  // namespace app
