/*
 * Searches the recorded orders for a likely duplicate, a customer's last order or the orders of
 * one day. Each search goes once through the list and returns copies, and the first two share
 * sameCustomer as their test of who ordered.
 */
#include "app/stats/stats_queries.h"

#include "app/stats/stats_rules_p.h"

#include <QSet>

namespace app {

bool sameCustomer(const OrderStat &record, const QString &name, const QString &code)
{
    // Where both sides have a code it alone decides: equal names do not outweigh different codes.
    if (!record.customerCode.isEmpty() && !code.isEmpty())
        return record.customerCode == code;
    const QString recorded = customerNameKey(record.customer);
    // An empty key matches nothing, so two records without a name are not one customer.
    return !recorded.isEmpty() && recorded == customerNameKey(name);
}

std::optional<Duplicate> duplicateOf(const QList<OrderStat> &records, const QStringList &codes, const QString &name,
                                     const QString &code, const QString &id, const platform::Clock &clock)
{
    QSet<QString> wanted(codes.begin(), codes.end());
    wanted.remove(QString());
    if (wanted.isEmpty())
        return std::nullopt;
    // Of 5 codes 3 must be shared, of 4 also 3 (2 would give 10 < 12), of 2 both.
    const int fewest = wanted.size() == 1 ? 1 : 2;
    const QDateTime since = clock.now().addSecs(-48 * 3600);
    const OrderStat *best = nullptr;
    int bestShared = 0;
    for (const OrderStat &record : records) {
        if (record.id == id || record.time < since || !sameCustomer(record, name, code))
            continue;
        // A set, so a product on two lines of a record counts once.
        QSet<QString> shared;
        for (const StatItem &item : record.items)
            if (wanted.contains(item.code))
                shared.insert(item.code);
        const int count = int(shared.size());
        // At least three fifths of the order's codes, compared in whole numbers.
        if (count < fewest || 5 * count < 3 * int(wanted.size()))
            continue;
        if (!best || count > bestShared || (count == bestShared && record.time > best->time)) {
            best = &record;
            bestShared = count;
        }
    }
    if (!best)
        return std::nullopt;
    return Duplicate{*best, bestShared};
}

std::optional<OrderStat> lastOrderOf(const QList<OrderStat> &records, const QString &name, const QString &code)
{
    const OrderStat *last = nullptr;
    for (const OrderStat &record : records)
        if (!record.items.isEmpty() && sameCustomer(record, name, code) && (!last || record.time > last->time))
            last = &record;
    return last ? std::optional<OrderStat>(*last) : std::nullopt;
}

QList<OrderStat> ordersOn(const QList<OrderStat> &records, const QDate &day, bool byDelivery,
                          const platform::Clock &clock)
{
    const LocalDays days(clock);
    QList<OrderStat> found;
    for (const OrderStat &record : records) {
        // A record without a delivery date equals no day and is left out.
        const bool onDay = byDelivery ? record.delivery == day : days.of(record.time) == day;
        if (onDay)
            found.append(record);
    }
    return found;
}

}  // namespace app
