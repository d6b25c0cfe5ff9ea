/*
 * Collects one customer's records and derives from those of the last 183 days a rhythm, an average
 * order size, the usual items and the usual items that the newest order lacks. The window holds
 * pointers into the list of orders in the result, so that list must not change while the helpers
 * read it. The missing items are picked from the usual ones, which must be ready by then.
 */
#include "app/stats/customer_history.h"

#include "app/stats/stats_queries.h"
#include "app/stats/stats_rules_p.h"
#include "engine/white_space.h"

#include <QSet>

#include <algorithm>

namespace app {

namespace {

// Walks the records from the back and sorts stably, so of two orders with the same time the one
// later in the input comes first.
QList<OrderStat> newestFirst(const QList<OrderStat> &records, const QString &name, const QString &code)
{
    QList<OrderStat> orders;
    for (auto record = records.crbegin(); record != records.crend(); ++record)
        if (sameCustomer(*record, name, code))
            orders.append(*record);
    std::stable_sort(orders.begin(), orders.end(),
                     [](const OrderStat &a, const OrderStat &b) { return a.time > b.time; });
    return orders;
}

// Several orders on one day count once. Three distinct days give two gaps, the least taken for a
// rhythm, and a median gap outside 1 to 60 days gives an empty text.
QString rhythmOf(const QList<const OrderStat *> &window, const LocalDays &days)
{
    QSet<QDate> distinct;
    for (const OrderStat *record : window)
        distinct.insert(days.of(record->time));
    if (distinct.size() < 3)
        return {};
    const QList<QDate> ascendingDays = ascending(distinct);
    const int gap = *medianGap(ascendingDays);
    return gap < 1 || gap > 60 ? QString() : usualText(ascendingDays, gap);
}

// How a line's quantity is remembered: as written with its unit, else in pieces.
QString quantityLabel(const StatItem &item)
{
    // Trimming drops the space that is left over when the unit is empty.
    if (!item.qtyText.isEmpty())
        return engine::trimmed(QString(item.qtyText + u' ' + item.unit));
    return quantityText(item.piecesOrZero()) + QStringLiteral(" ΤΕΜ");
}

struct Usage {
    QString name;
    int count = 0;
    engine::InsertionOrderedMap<QString, int> quantities;
};

// Counts records, not lines: a code that stands twice in one order adds 1 to its count.
QList<UsualItem> usualItems(const QList<const OrderStat *> &window)
{
    engine::InsertionOrderedMap<QString, Usage> byCode;
    for (const OrderStat *record : window) {
        // One entry per code: a later line of the same code stands for the record.
        engine::InsertionOrderedMap<QString, const StatItem *> lines;
        for (const StatItem &item : record->items)
            lines[item.code] = &item;
        for (const auto &[code, item] : lines) {
            Usage &usage = byCode[code];
            usage.name = item->name;
            ++usage.count;
            ++usage.quantities[quantityLabel(*item)];
        }
    }
    QList<UsualItem> usual;
    for (const auto &[code, usage] : byCode)
        usual.append({code, usage.name, mostCounted(usage.quantities), usage.count});
    std::stable_sort(usual.begin(), usual.end(),
                     [](const UsualItem &a, const UsualItem &b) { return a.count > b.count; });
    return usual;
}

}  // namespace

CustomerHistory customerHistory(const QList<OrderStat> &records, const QString &name, const QString &code,
                                const platform::Clock &clock)
{
    CustomerHistory history;
    history.orders = newestFirst(records, name, code);
    const LocalDays days(clock);
    // The first day still counts: 2 July of a common year gives 31 December.
    const QDate windowStart = clock.today().addDays(-183);
    QList<const OrderStat *> window;
    qsizetype items = 0;
    for (const OrderStat &record : history.orders) {
        if (days.of(record.time) >= windowStart) {
            window.append(&record);
            items += record.items.size();
        }
    }
    history.count = int(window.size());
    history.rhythm = rhythmOf(window, days);
    history.avgItems = window.isEmpty() ? 0 : double(items) / double(window.size());
    history.usual = usualItems(window);
    // An item must be in more than half of the window: 2 of 3 records, but 3 of 4. As the window
    // is not empty here, the first of all orders is also its newest.
    if (window.size() >= 3) {
        QSet<QString> newest;
        for (const StatItem &item : history.orders.first().items)
            newest.insert(item.code);
        for (const UsualItem &item : history.usual)
            if (item.count * 2 > window.size() && !newest.contains(item.code))
                history.missing.append(item);
    }
    return history;
}

}  // namespace app
