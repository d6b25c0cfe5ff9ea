/*
 * Checks the demo order records against the demo catalog and customer list, then feeds them to
 * customerHistory and lateCustomers. The records are dated back from the clock's today, so the
 * same clock goes to the records and to both calculations, and the expected figures must hold on
 * each of the days tried. A second test covers loadStats and a state that was never started.
 */
#include "app/stats/customer_history.h"
#include "app/stats/late_customers.h"
#include "app/stats/stats_rules_p.h"

#include "engine/catalog.h"
#include "tests/app/app_state_fixture.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

using app::OrderStat;

using testsupport::athens;

namespace {

// The demo statistics of a started demo state, on days round both clock changes.
struct DemoStatsTest : StartedStateTest {
    // Both clock changes fall on days in this list, 29 March and 25 October; 03:30 on the latter
    // occurs twice in Athens. 00:20 on 29 March is still 22:20 on the 28th in UTC, so a date taken
    // in UTC would be a day off.
    static std::vector<QDateTime> days()
    {
        return {
            QDateTime(QDate(2026, 3, 29), QTime(0, 20), athens), QDateTime(QDate(2026, 4, 20), QTime(23, 50), athens),
            QDateTime(QDate(2026, 10, 25), QTime(3, 30), athens), QDateTime(QDate(2026, 11, 12), QTime(12, 0), athens)};
    }
};

}  // namespace

TEST_F(DemoStatsTest, FortyThreeOrdersOfTheDemoCustomersAndItemsCountedBackFromToday)
{
    const auto state = start();
    ASSERT_TRUE(state->demoMode());
    ASSERT_TRUE(state->catalog());
    for (const QDateTime &now : days()) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const testsupport::FixedClock clock(now, athens);
        const app::LocalDays localDays(clock);
        const QList<OrderStat> records = state->demoRecords(clock);
        // Asserted, because records[8] and last() below need a filled list.
        ASSERT_EQ(records.size(), 43);
        QSet<QString> ids;
        QSet<QString> late;
        for (const OrderStat &record : records) {
            SCOPED_TRACE(record.id.toStdString());
            ids.insert(record.id);
            EXPECT_TRUE(record.id.startsWith(u"demo:"));
            bool listed = false;
            for (const engine::Customer &customer : state->customers()->list())
                listed = listed || (customer.code == record.customerCode && customer.name == record.customer);
            EXPECT_TRUE(listed) << "a customer of the demo list";
            EXPECT_EQ(record.via, QStringLiteral("sent"));
            EXPECT_EQ(record.time.time().minute(), 0);
            // Compares days, not times: at 00:20 today's order, set at 9:00, is still ahead of the
            // clock.
            EXPECT_LE(localDays.of(record.time), clock.today());
            EXPECT_EQ(record.delivery, localDays.of(record.time).addDays(1));
            EXPECT_EQ(record.lines, record.items.size());
            EXPECT_EQ(record.autoLines, record.lines);
            for (const app::StatItem &item : record.items) {
                const engine::Item *known = state->catalog()->byCode(item.code);
                // Stops here on an unknown code, since the next line dereferences the item.
                ASSERT_TRUE(known) << item.code.toStdString();
                EXPECT_EQ(item.name, known->name());
            }
        }
        EXPECT_EQ(ids.size(), 43) << "one record per id";

        // Today's orders and the pieces of boxes from the catalog's pieces per box.
        const OrderStat &today = records[8];
        // The list begins with demo:k8, and demo:k0, today's order, stands at index 8.
        EXPECT_EQ(today.id, QStringLiteral("demo:k0"));
        EXPECT_EQ(localDays.of(today.time), clock.today());
        EXPECT_EQ(today.time.time().hour(), 9);
        // Two boxes count as 12 pieces, that is 6 to a box. The amount as ordered stays text
        // beside the computed number.
        EXPECT_EQ(today.items[0], (app::StatItem{QStringLiteral("D1001"), QStringLiteral("ΣΙΡΟΠΙ ΒΑΝΙΛΙΑ 1L"),
                                                 QStringLiteral("2"), QStringLiteral("ΚΙΒ"), qint64(12)}));
        EXPECT_EQ(today.items[1].qty, app::StatQuantity(qint64(9)));

        // The weekly customer orders on today's weekday; the two late ones are found.
        const app::CustomerHistory weekly =
            app::customerHistory(records, QStringLiteral("Κάβα Παράδειγμα"), QStringLiteral("30.0123"), clock);
        EXPECT_EQ(weekly.count, 9);
        EXPECT_TRUE(weekly.rhythm.startsWith(QStringLiteral("κάθε "))) << weekly.rhythm.toStdString();
        // Nine orders on one weekday must give a more exact rhythm than the plain "every week".
        EXPECT_NE(weekly.rhythm, QStringLiteral("κάθε εβδομάδα"));
        const QList<app::LateCustomer> lateOnes = app::lateCustomers(records, clock);
        // Asserted before both entries are indexed; the customer longer overdue comes first, 15
        // days before 4.
        ASSERT_EQ(lateOnes.size(), 2);
        EXPECT_EQ(lateOnes[0].name, QStringLiteral("Κάβα Δεύτερη"));
        EXPECT_EQ(lateOnes[0].daysSince, 22);
        // 22 days since the last order less 15 overdue leaves 7, the weekly gap.
        EXPECT_EQ(lateOnes[0].overdue, 15);
        EXPECT_EQ(lateOnes[0].rep, records.last().rep);
        EXPECT_EQ(lateOnes[1].name, QStringLiteral("Cafe Demo"));
        EXPECT_EQ(lateOnes[1].daysSince, 8);
        // 8 days less 4 overdue leaves a gap of 4 for a customer who orders twice a week.
        EXPECT_EQ(lateOnes[1].overdue, 4);
        EXPECT_EQ(lateOnes[1].rhythm, QStringLiteral("2 φορές την εβδομάδα"));
    }
}

TEST_F(DemoStatsTest, AreWhatDemoModeReadsAndNoneWithoutACatalog)
{
    const auto state = start();
    const QList<OrderStat> records = testsupport::runTask(state->loadStats());
    ASSERT_EQ(records.size(), 43);
    // loadStats is given no clock here, so only facts that do not depend on the day are checked.
    EXPECT_EQ(records.first().id, QStringLiteral("demo:k8"));

    // This state never runs init, so it has no catalog to build records from.
    const app::AppState unstarted(
        app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    // Demo mode is already on before init, so the empty list below is due to the missing catalog
    // and not to the mode.
    EXPECT_TRUE(unstarted.demoMode());
    EXPECT_TRUE(unstarted.demoRecords(unstarted.clock()).isEmpty());
}
