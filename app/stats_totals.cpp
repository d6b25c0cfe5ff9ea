/*
 * Sums a list of records into one Totals in a single pass, grouping by customer, item code,
 * representative, source and day.
 */
#include "app/stats_totals.h"

#include "app/stats_rules_p.h"

namespace app {

namespace {

double numberOf(const StatQuantity &quantity)
{
    // The generic lambda is instantiated for each type the variant can hold, so a type added there
    // must convert to double.
    return std::visit([](auto value) { return double(value); }, quantity);
}

}  // namespace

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
        CustomerCount &customer =
            totals.byCustomer[record.customer.isEmpty() ? QStringLiteral("Άγνωστος πελάτης") : record.customer];
        ++customer.orders;
        customer.lines += record.lines;
        for (const StatItem &item : record.items) {
            ItemCount &counted = totals.byItem[item.code];
            counted.name = item.name;
            counted.qty += numberOf(item.qty);
            ++counted.count;
        }
        ++totals.byRep[record.rep.isEmpty() ? QStringLiteral("—") : record.rep];
        ++totals.bySource[record.source];
        // The day depends on the clock's zone: a moment at 23:30 UTC counts for the next day where
        // the clock is two hours ahead.
        ++totals.byDay[days.of(record.time)];
    }
    return totals;
}

}  // namespace app
