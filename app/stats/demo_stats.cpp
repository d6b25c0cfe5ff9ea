/*
 * Makes the records of demo mode from a fixed table of five customers and their baskets. The table
 * gives each order as a number of days back, which is turned into a date counted from the clock's
 * today, so the rhythms look the same on whatever day they are shown. The lines become engine rows
 * and pass through OrderStat::of, so the counters and items come from the same code as for other
 * orders.
 */
#include "app/stats/demo_stats.h"

#include "app/catalog/row_totals.h"

#include <utility>

namespace app {

namespace {

// The item name is not kept here, as rowsOf looks it up in the catalog by the code.
struct DemoLine {
    QString code;
    QString qty;
    QString unit;
};

// One demo order: its key, how many days before today and at which hour it was
// recorded, for whom, by whom, how it came in and what it held.
struct DemoOrder {
    QString key;
    int daysBack = 0;
    int hour = 0;
    QString customerCode;
    QString rep;
    QString source;
    QList<DemoLine> lines;
};

// Each customer has one basket, one rhythm and one key letter, so keys such as k8 and b40 do not
// collide. The orders stand customer by customer, oldest first within each, and not by time
// overall. The groups hold 9, 14, 6, 7 and 7 orders, which makes 43.
QList<DemoOrder> demoOrders()
{
    const QString repOne = QStringLiteral("Στέλιος");
    const QString repTwo = QStringLiteral("Δήμητρα");
    const QString email = QStringLiteral("Email");
    const QString message = QStringLiteral("Viber / μήνυμα");
    const QString boxes = QStringLiteral("ΚΙΒ");
    const QString pieces = QStringLiteral("ΤΕΜ");
    const QList<DemoLine> cava{{QStringLiteral("D1001"), QStringLiteral("2"), boxes},
                               {QStringLiteral("D2001"), QStringLiteral("9"), pieces},
                               {QStringLiteral("D3001"), QStringLiteral("6"), pieces},
                               {QStringLiteral("D4001"), QStringLiteral("1"), boxes}};
    const QList<DemoLine> bar{{QStringLiteral("D4003"), QStringLiteral("3"), boxes},
                              {QStringLiteral("D4002"), QStringLiteral("12"), pieces},
                              {QStringLiteral("D5001"), QStringLiteral("1"), boxes}};
    const QList<DemoLine> hotel{{QStringLiteral("D1003"), QStringLiteral("6"), pieces},
                                {QStringLiteral("D3002"), QStringLiteral("2"), boxes},
                                {QStringLiteral("D4001"), QStringLiteral("1"), boxes}};
    const QList<DemoLine> cafe{{QStringLiteral("D6001"), QStringLiteral("2"), boxes},
                               {QStringLiteral("D1002"), QStringLiteral("6"), pieces},
                               {QStringLiteral("D6002"), QStringLiteral("4"), pieces}};
    const QList<DemoLine> secondCava{{QStringLiteral("D2003"), QStringLiteral("1"), boxes},
                                     {QStringLiteral("D1004"), QStringLiteral("5"), pieces}};
    const QString cavaCode = QStringLiteral("30.0123");
    const QString barCode = QStringLiteral("30.0124");
    const QString hotelCode = QStringLiteral("30.0126");
    const QString cafeCode = QStringLiteral("30.0125");
    const QString secondCavaCode = QStringLiteral("30.0127");
    const auto key = [](char letter, int n) { return QLatin1Char(letter) + QString::number(n); };

    QList<DemoOrder> orders;
    // Weekly, on the weekday of today.
    for (int n = 8; n >= 1; --n)
        orders.append({key('k', n), 7 * n, 9, cavaCode, repOne, email, cava});
    orders.append({key('k', 0), 0, 9, cavaCode, repOne, email, cava});
    // Every three days, by mail and by message in turn.
    for (int n = 40; n >= 3; n -= 3)
        orders.append({key('b', n), n, 11, barCode, repTwo, n % 2 ? email : message, bar});
    // The loop ends at 4 days back, so this order follows a gap of four days, while the twelve
    // gaps before it are three days each.
    orders.append({key('b', 0), 0, 11, barCode, repTwo, message, bar});
    // Every ten days, the last of these ten days ago; today's order keeps the rhythm.
    for (int n = 50; n >= 10; n -= 10)
        orders.append({key('h', n), n, 12, hotelCode, repTwo, email, hotel});
    orders.append({key('h', 0), 0, 10, hotelCode, repTwo, QStringLiteral("Φωτογραφία"), hotel});
    // Every four days until 8 days ago: late.
    for (int n = 32; n >= 8; n -= 4)
        orders.append({key('c', n), n, 13, cafeCode, repOne, QStringLiteral("Φωνή"), cafe});
    // Weekly until 22 days ago: late.
    for (int n = 9; n >= 3; --n)
        orders.append({key('s', n), 7 * n + 1, 10, secondCavaCode, repOne, email, secondCava});
    // Under the rules of lateCustomers, the customer last seen 8 days ago with a gap of 4 is 4
    // days overdue, and the one last seen 22 days ago with a gap of 7 is 15 days overdue. The
    // other three ordered today and are not late.
    return orders;
}

// Without a list, or for a code that the list lacks, the code itself stands as the name.
QString customerName(const engine::Customers *customers, const QString &code)
{
    if (customers)
        for (const engine::Customer &customer : customers->list())
            if (customer.code == code)
                return customer.name;
    return code;
}

// Makes rows that look matched by their code. OrderStat::of reads the score and the way of
// matching to choose the counter that a row raises.
QList<engine::Row> rowsOf(const QList<DemoLine> &lines, const engine::Catalog &catalog)
{
    QList<engine::Row> rows;
    for (const DemoLine &line : lines) {
        engine::Row row;
        row.src = line.qty + u' ' + line.unit;
        row.code = line.code;
        // An item that the catalog lacks keeps its code as its name, so its line is not lost.
        const engine::Item *item = catalog.byCode(line.code);
        row.name = item ? item->name() : line.code;
        row.qty = line.qty;
        row.unit = line.unit;
        row.score = 100;
        row.how = engine::how::code;
        // Called once code, quantity and unit are set. The statistics take the row's pieces first
        // and fall back on the written quantity.
        fillTotals(catalog, row);
        rows.append(std::move(row));
    }
    return rows;
}

}  // namespace

QList<OrderStat> demoStats(const engine::Catalog &catalog, const engine::Customers *customers,
                           const platform::Clock &clock)
{
    // Read once, so that all orders count back from the same day even when midnight passes during
    // the loop.
    const QDate today = clock.today();
    QList<OrderStat> records;
    for (const DemoOrder &order : demoOrders()) {
        const QDate day = today.addDays(-order.daysBack);
        // The hour is meant in the clock's zone. With today 10 May, order k8 lies 56 days back, on
        // 15 March at 9:00, with delivery on 16 March.
        records.append(
            OrderStat::of(QStringLiteral("demo:") + order.key, QDateTime(day, QTime(order.hour, 0), clock.timeZone()),
                          customerName(customers, order.customerCode), order.customerCode, order.rep, order.source,
                          QStringLiteral("sent"), rowsOf(order.lines, catalog), day.addDays(1)));
    }
    return records;
}

}  // namespace app
