// The rules of the picking, statistics and customer history pages, without widgets.
#include "ui/reports/customer_history_rules.h"
#include "ui/reports/picking_rules.h"
#include "ui/reports/statistics_rules.h"

#include "app/stats/stats_totals.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/ui/screen_fixture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using app::OrderStat;
using app::StatItem;

using testsupport::athens;
using testsupport::inAthens;

namespace {

// The id is put together before the customer and time are moved away. Two records with the same
// customer and second therefore share an id. All lines count as matched without the clerk, and
// source, rep and delivery day stay unset unless a test fills them in.
OrderStat record(QString customer, QDateTime time, QList<StatItem> items)
{
    OrderStat made;
    made.id = customer + time.toString(Qt::ISODate);
    made.time = std::move(time);
    made.customer = std::move(customer);
    made.items = std::move(items);
    // Counted from made.items, because the parameter has been moved from.
    made.lines = int(made.items.size());
    made.autoLines = made.lines;
    return made;
}

// qty is the number of pieces, while qtyText and unit hold the quantity as ordered, such as "2"
// and "ΚΙΒ" for 24 pieces. Callers write qint64(12) or 1.5 to pick a whole or a fractional
// quantity.
StatItem item(const QString &code, app::StatQuantity qty, QString qtyText = {}, QString unit = {})
{
    return {code, QStringLiteral("Είδος ") + code, std::move(qtyText), std::move(unit), qty};
}

// The tests expect Greek texts at their start. Those that end in English switch only after their
// last Greek check.
class ReportRulesTest : public testsupport::UiTest {};

}  // namespace

TEST_F(ReportRulesTest, PickingDayChipsFollowTheDayAndTheKindOfDay)
{
    const QDate today(2026, 3, 29);
    struct Case {
        QDate day;
        bool byDelivery;
        int selected;
        const char *other;
        const char *third;
    };
    // Chip 0 is today and chip 1 its neighbour: yesterday for order days, tomorrow for deliveries.
    // Any other day falls to chip 2, which then shows the date. So yesterday is chip 1 in the
    // second case but chip 2 as a delivery day in the last.
    const Case cases[] = {
        {today, false, 0, "Χθες", "Άλλη ημέρα…"},
        {today.addDays(-1), false, 1, "Χθες", "Άλλη ημέρα…"},
        {today.addDays(-2), false, 2, "Χθες", "27/03/2026"},
        {today.addDays(1), true, 1, "Αύριο", "Άλλη ημέρα…"},
        {today.addDays(-1), true, 2, "Αύριο", "28/03/2026"},
    };
    for (const Case &each : cases) {
        const ui::PickDayChoice choice = ui::PickingRules::dayChoice(each.day, today, each.byDelivery);
        EXPECT_EQ(choice.selected, each.selected) << each.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(choice.otherLabel, QString::fromUtf8(each.other));
        EXPECT_EQ(choice.thirdLabel, QString::fromUtf8(each.third));
        EXPECT_EQ(choice.firstPickable, QDate(2024, 1, 1));
        // Deliveries can be picked up to 90 days ahead, and 29 March plus 90 days is 27 June.
        // Order days end today.
        EXPECT_EQ(choice.lastPickable, each.byDelivery ? QDate(2026, 6, 27) : today);
    }
    // Switching the kind of day doesn't keep the chosen day: deliveries start at tomorrow, orders
    // at today.
    EXPECT_EQ(ui::PickingRules::dayAfterSwitch(today, true), today.addDays(1));
    EXPECT_EQ(ui::PickingRules::dayAfterSwitch(today, false), today);
}

TEST_F(ReportRulesTest, PickingRowsByProductAndRegroupedByCustomerWithTicksOfTheirOwn)
{
    // Summer time ends on this day, which makes it 25 hours long.
    const QDate day(2026, 10, 25);
    // The last record below is from 23:59, later than this clock. It still counts, since the whole
    // calendar day is taken and not the time up to now.
    const testsupport::FixedClock clock(inAthens(day, 18), athens);
    // Β stands before Α on purpose, so the order by name expected below can't come from the order
    // of the records.
    const QList<OrderStat> records{
        record(QStringLiteral("Κάβα Β"), inAthens(day, 1), {item(QStringLiteral("20"), qint64(12))}),
        // The hour from 3 to 4 comes twice on this day; both are the 25th.
        record(QStringLiteral("Κάβα Α"), inAthens(day, 3, 30),
               {item(QStringLiteral("20"), qint64(24)), item(QStringLiteral("7"), qint64(5))}),
        record({}, inAthens(day, 23, 59), {item(QStringLiteral("7"), 1.5)}),
    };
    const app::PickDay pick = app::PickDay::of(records, day, false, clock);
    // Only product 20 has a box size, 12 pieces. Product 7 covers the case where none is known.
    const app::PerBoxOf perBox = [](const QString &code) {
        return code == u"20" ? std::optional<double>(12) : std::nullopt;
    };
    // The order without a name counts as a customer of its own. Products are counted once each,
    // though both appear in two orders.
    EXPECT_EQ(ui::PickingRules::summary(pick), QStringLiteral("25/10/2026 · 3 παραγγελίες · 3 πελάτες · 2 είδη"));

    // The first flag groups by customer, the second asks for the narrow layout. By product there
    // is a single card holding all the rows.
    const QList<ui::PickCard> wide = ui::PickingRules::cards(pick, false, false, perBox);
    ASSERT_EQ(wide.size(), 1);
    ASSERT_EQ(wide[0].rows.size(), 2);
    const ui::PickRow &twenty = wide[0].rows[0];
    // The key is the code, a bar and the customer; by product the part after the bar stays empty.
    EXPECT_EQ(twenty.key, QStringLiteral("20|"));
    // The numbers in brackets are boxes: 24 pieces are 2 boxes for Α and 12 are 1 for Β. Together
    // that gives the 3 boxes and 36 pieces below.
    EXPECT_EQ(twenty.under, QStringLiteral("Κάβα Α (2), Κάβα Β (1)"));
    EXPECT_EQ(twenty.boxes, QStringLiteral("3 κιβ."));
    EXPECT_EQ(twenty.pieces, QStringLiteral("36 τεμ."));
    const ui::PickRow &seven = wide[0].rows[1];
    EXPECT_EQ(seven.boxes, std::nullopt) << "only pieces without the pieces per box";
    // 5 and 1.5 pieces add up to 6.5, written with the Greek decimal comma.
    EXPECT_EQ(seven.pieces, QStringLiteral("6,5 τεμ."));
    // The narrow layout has no column for the code, so it goes in front of the customers.
    EXPECT_EQ(ui::PickingRules::cards(pick, false, true, perBox)[0].rows[0].under,
              QStringLiteral("20 · Κάβα Α (2), Κάβα Β (1)"));

    const QList<ui::PickCard> byCustomer = ui::PickingRules::cards(pick, true, false, perBox);
    QStringList names;
    for (const ui::PickCard &card : byCustomer)
        names.append(card.customer);
    // The order without a name gets a card under a general label, which comes first here.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Άγνωστος πελάτης"), QStringLiteral("Κάβα Α"), QStringLiteral("Κάβα Β")}));
    const ui::PickCard &a = byCustomer[1];
    ASSERT_EQ(a.rows.size(), 2);
    EXPECT_EQ(a.rows[0].key, QStringLiteral("20|Κάβα Α"));
    EXPECT_EQ(a.rows[0].boxes, QStringLiteral("2 κιβ."));
    EXPECT_EQ(a.rows[0].pieces, QStringLiteral("24 τεμ."));
    EXPECT_EQ(a.rows[0].under, QString()) << "nothing under the name by customer on wide layouts";
    EXPECT_EQ(ui::PickingRules::cards(pick, true, true, perBox)[1].rows[0].under, QStringLiteral("20"));

    // A tick by product is not a tick by customer.
    QSet<QString> ticked;
    // The first toggle adds the key and the second takes it out again, which leaves the set empty.
    ui::PickingRules::toggle(ticked, twenty.key);
    EXPECT_TRUE(ticked.contains(QStringLiteral("20|")));
    EXPECT_FALSE(ticked.contains(a.rows[0].key));
    ui::PickingRules::toggle(ticked, twenty.key);
    EXPECT_TRUE(ticked.isEmpty());

    app::i18n::use(u"en");
    // The same day by delivery finds nothing, since record() sets no delivery day.
    EXPECT_EQ(ui::PickingRules::summary(app::PickDay::of(records, day, true, clock)),
              QStringLiteral("Delivery 25/10/2026 · 0 orders · 0 customers · 0 items"));
}

TEST_F(ReportRulesTest, StatisticsTilesOfAnEmptyPeriodAndTheShareColouredFrom85)
{
    app::Totals none;
    const QList<ui::StatsTile> empty = ui::StatsRules::tiles(none);
    ASSERT_EQ(empty.size(), 4);
    EXPECT_EQ(empty[0].value, QStringLiteral("0"));
    EXPECT_EQ(empty[0].under, QStringLiteral("0 πελάτες"));
    EXPECT_EQ(empty[1].value, QStringLiteral("0"));
    EXPECT_EQ(empty[1].under, QString());
    // With no lines there is nothing to divide by, so the share is a dash without a tone rather
    // than 0%. The average per order is left blank for the same reason.
    EXPECT_EQ(empty[2].value, QStringLiteral("—"));
    EXPECT_EQ(empty[2].tone, ui::ShareTone::none);
    EXPECT_EQ(empty[3].value, QStringLiteral("0"));
    EXPECT_EQ(empty[3].under, QStringLiteral("από τον χρήστη"));
    // The lists themselves are still there, only without rows.
    for (const ui::BarList &list : ui::StatsRules::bars(none))
        EXPECT_TRUE(list.rows.isEmpty());

    struct Case {
        int orders, lines, autoLines, unsure;
        const char *perOrder;
        const char *share;
        ui::ShareTone tone;
        const char *fixed;
    };
    // Averages keep one decimal and drop a zero: 7/3 gives 2,3 and 80/27, about 2.96, gives 3.
    // Shares round halves up: 29 of 200 is 14.5 and shows 15%, 23 of 40 is 57.5 and shows 58%. The
    // tone follows the rounded share, so 169 of 200, which is 84.5%, is already good while 168 is
    // low.
    const Case cases[] = {
        {3, 7, 7, 0, "2,3 ανά παραγγελία", "100%", ui::ShareTone::good, "από τον χρήστη"},
        {4, 8, 2, 2, "2 ανά παραγγελία", "25%", ui::ShareTone::low, "2 έφυγαν χωρίς έλεγχο"},
        {50, 200, 169, 0, "4 ανά παραγγελία", "85%", ui::ShareTone::good, "από τον χρήστη"},
        {50, 200, 168, 0, "4 ανά παραγγελία", "84%", ui::ShareTone::low, "από τον χρήστη"},
        {10, 200, 29, 0, "20 ανά παραγγελία", "15%", ui::ShareTone::low, "από τον χρήστη"},
        {10, 40, 23, 0, "4 ανά παραγγελία", "58%", ui::ShareTone::low, "από τον χρήστη"},
        {27, 80, 80, 0, "3 ανά παραγγελία", "100%", ui::ShareTone::good, "από τον χρήστη"},
    };
    for (const Case &each : cases) {
        app::Totals totals;
        totals.orders = each.orders;
        totals.lines = each.lines;
        totals.autoLines = each.autoLines;
        totals.unsure = each.unsure;
        const QList<ui::StatsTile> tiles = ui::StatsRules::tiles(totals);
        EXPECT_EQ(tiles[1].under, QString::fromUtf8(each.perOrder));
        EXPECT_EQ(tiles[2].value, QString::fromUtf8(each.share));
        EXPECT_EQ(tiles[2].tone, each.tone);
        // Lines that went out unchecked take the place of the usual text under the fourth tile as
        // soon as there are any.
        EXPECT_EQ(tiles[3].under, QString::fromUtf8(each.fixed));
    }
}

TEST_F(ReportRulesTest, TopListsTakeTheTenLargestWithBarsAgainstTheFirstAndOnlyCustomersOpen)
{
    const QDate day(2026, 3, 29);
    QList<OrderStat> records;
    // Customer k gets k + 1 orders, from 1 up to 12, which makes 78 in all. Each order has half a
    // piece of product Ck, so C11 adds up to 6 and C10 to 5.5.
    for (int k = 0; k < 12; ++k)
        for (int n = 0; n <= k; ++n) {
            OrderStat made = record(QStringLiteral("Πελάτης %1").arg(k), inAthens(day, 9),
                                    {item(QStringLiteral("C%1").arg(k), 0.5)});
            made.source = QStringLiteral("Email");
            records.append(made);
        }
    const QList<ui::BarList> bars = ui::StatsRules::bars(app::Totals::of(records));
    ASSERT_EQ(bars.size(), 4);
    const ui::BarList &customers = bars[0];
    // Of the twelve customers the two smallest, 0 and 1, drop out. The last row is customer 2 with
    // 3 orders, and 3/12 gives the bar of 0.25.
    ASSERT_EQ(customers.rows.size(), 10);
    EXPECT_EQ(customers.rows[0].label, QStringLiteral("Πελάτης 11"));
    EXPECT_EQ(customers.rows[0].value, QStringLiteral("12"));
    EXPECT_EQ(customers.rows[0].fraction, 1);
    EXPECT_EQ(customers.rows[9].value, QStringLiteral("3"));
    EXPECT_EQ(customers.rows[9].fraction, 0.25);
    // The row carries the customer's name apart from its label, which is what lets it open a
    // history; rows of items leave it empty.
    EXPECT_EQ(customers.rows[9].customer, QStringLiteral("Πελάτης 2"));
    const ui::BarList &items = bars[1];
    EXPECT_EQ(items.rows[0].label, QStringLiteral("Είδος C11  ·  C11"));
    EXPECT_EQ(items.rows[0].value, QStringLiteral("6"));
    EXPECT_EQ(items.rows[1].value, QStringLiteral("5,5"));
    EXPECT_EQ(items.rows[0].customer, QString()) << "items open nothing";
    // This list groups by a field the records leave empty, which is shown as a dash.
    EXPECT_EQ(bars[2].rows[0].label, QStringLiteral("—"));
    EXPECT_EQ(bars[3].rows[0].label, QStringLiteral("Email"));
    EXPECT_EQ(bars[3].rows[0].value, QStringLiteral("78"));
    // One of the 78 orders changes its source, leaving 77 by email, so the new one comes second.
    // The stored word stays Greek and is translated only for display.
    records.first().source = QStringLiteral("Φωνή");
    app::i18n::use(QStringLiteral("en"));
    EXPECT_EQ(ui::StatsRules::bars(app::Totals::of(records))[3].rows[1].label, QStringLiteral("Voice"));
    app::i18n::use(QStringLiteral("el"));

    // A first value of 0 leaves every bar empty.
    const QList<ui::BarList> zero = ui::StatsRules::bars(
        app::Totals::of({record(QStringLiteral("Α"), inAthens(day, 9), {item(QStringLiteral("Z"), qint64(0))})}));
    // The largest value is what the bars are divided by, and here it is 0. The fraction must come
    // out as 0, not as an undefined number.
    EXPECT_EQ(zero[1].rows[0].fraction, 0);
}

TEST_F(ReportRulesTest, LateCustomersReadInDaysBelowTwoWeeksAndTheBadgeCountsThemAll)
{
    QList<app::LateCustomer> late;
    // The last two values are the days since the last order and the days overdue, so 20 overdue
    // means 27 since. The entry with 3 has no representative.
    for (const int overdue : {20, 14, 13, 3})
        late.append({QStringLiteral("Κάβα %1").arg(overdue), QStringLiteral("κάθε Τρίτη"),
                     overdue == 3 ? QString() : QStringLiteral("Νίκος"), overdue + 7, overdue});
    const QList<ui::LateRow> rows = ui::StatsRules::lateRows(late);
    ASSERT_EQ(rows.size(), 4);
    // From 14 days on, whole weeks are counted and the rest dropped: 20 days overdue are 2 weeks,
    // just as 14 are, while 13 stay days.
    EXPECT_EQ(rows[0].chip, QStringLiteral("αργεί 2 εβδ."));
    EXPECT_TRUE(rows[0].inWeeks);
    EXPECT_EQ(rows[1].chip, QStringLiteral("αργεί 2 εβδ."));
    EXPECT_EQ(rows[2].chip, QStringLiteral("αργεί 13 ημ."));
    EXPECT_FALSE(rows[2].inWeeks);
    // The time since the last order follows the same limit: 27 days are 3 weeks, 10 stay days.
    EXPECT_EQ(rows[0].since, QStringLiteral("3 εβδομάδες πριν"));
    EXPECT_EQ(rows[3].since, QStringLiteral("10 ημέρες πριν"));
    EXPECT_EQ(rows[3].rep, QStringLiteral("—"));
    // A missing representative is a dash in its own column but is left out of the narrow line,
    // together with its separator.
    EXPECT_EQ(rows[3].narrowLine, QStringLiteral("κάθε Τρίτη · τελευταία 10 ημέρες πριν"));
    EXPECT_EQ(rows[2].narrowLine, QStringLiteral("κάθε Τρίτη · τελευταία 2 εβδομάδες πριν · Νίκος"));

    QList<app::LateCustomer> sixteen;
    for (int k = 0; k < 16; ++k)
        sixteen.append({QStringLiteral("Κάβα %1").arg(k), {}, {}, 30, 10});
    // At most 15 rows are listed, while the badge is given the full count of 16. With nobody late
    // the badge has no text.
    EXPECT_EQ(ui::StatsRules::lateRows(sixteen).size(), 15);
    EXPECT_EQ(ui::StatsRules::lateBadge(16), QStringLiteral("16 πελάτες"));
    EXPECT_EQ(ui::StatsRules::lateBadge(1), QStringLiteral("1 πελάτης"));
    EXPECT_EQ(ui::StatsRules::lateBadge(0), QString());
    app::i18n::use(u"en");
    EXPECT_EQ(ui::StatsRules::lateBadge(16), QStringLiteral("16 customers"));
}

TEST_F(ReportRulesTest, HistoryAgoCountsCalendarDaysOfTheOfficesZone)
{
    struct Case {
        QDateTime now;
        QDateTime time;
        const char *text;
    };
    const QDate march30(2026, 3, 30);
    // The first case is two minutes apart yet "yesterday", as dates are compared and not hours.
    // The pair in October lies 25 hours and 20 minutes apart and the one over 29 March less than
    // 23; both are one day. Weeks begin at 14 days and drop the rest, so 20 days are still 2.
    const Case cases[] = {
        {inAthens(march30, 0, 1), inAthens(march30.addDays(-1), 23, 59), "χθες"},
        {inAthens(march30, 0, 1), inAthens(march30, 0, 0), "σήμερα"},
        // 29 March is 23 hours long: still one day.
        {inAthens(march30, 0, 30), inAthens(QDate(2026, 3, 29), 0, 45), "χθες"},
        {inAthens(QDate(2026, 10, 26), 0, 30), inAthens(QDate(2026, 10, 25), 0, 10), "χθες"},
        {inAthens(march30, 12), inAthens(march30.addDays(-13), 12), "πριν 13 ημέρες"},
        {inAthens(march30, 12), inAthens(march30.addDays(-14), 12), "πριν 2 εβδομάδες"},
        {inAthens(march30, 12), inAthens(march30.addDays(-20), 12), "πριν 2 εβδομάδες"},
        {inAthens(march30, 12), inAthens(march30.addDays(-21), 12), "πριν 3 εβδομάδες"},
    };
    for (const Case &each : cases) {
        const testsupport::FixedClock clock(each.now, athens);
        // toLocalTime() hands over the same moment in the zone of the machine running the test.
        // The result may depend only on the clock's zone, so the date has to be taken after
        // converting to that.
        EXPECT_EQ(ui::CustomerHistoryRules::ago(each.time.toLocalTime(), clock), QString::fromUtf8(each.text))
            << each.time.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(ReportRulesTest, HistoryFiguresUsualItemsAndTheNewestFortyOrders)
{
    const QDate today(2026, 3, 30);
    const testsupport::FixedClock clock(inAthens(today, 12), athens);
    QList<OrderStat> records;
    // One order every three days, the newest from today and the oldest 162 days back. Each has 20
    // products ordered as 2 boxes of 12 and one, P, with pieces only.
    for (int k = 0; k < 55; ++k) {
        QList<StatItem> items;
        // The number is padded to two digits, giving codes U00 to U19.
        for (int c = 0; c < 20; ++c)
            items.append(item(QStringLiteral("U%1").arg(c, 2, 10, QChar(u'0')), qint64(24), QStringLiteral("2"),
                              QStringLiteral("ΚΙΒ")));
        items.append(item(QStringLiteral("P"), qint64(24)));
        OrderStat made = record(QStringLiteral("Κάβα Α"), inAthens(today.addDays(-3 * k), 9), items);
        made.source = QStringLiteral("Email");
        // Only the newest order names a representative, so the title has to find him there and the
        // older rows show the source alone.
        made.rep = k == 0 ? QStringLiteral("Νίκος") : QString();
        records.append(made);
    }
    const app::CustomerHistory history =
        app::customerHistory(records, QStringLiteral("Κάβα Α"), QStringLiteral("Π1"), clock);
    EXPECT_EQ(ui::CustomerHistoryRules::titleLine(QStringLiteral("Π1"), history), QStringLiteral("Π1 · Νίκος"));
    // Without a code the separator goes too.
    EXPECT_EQ(ui::CustomerHistoryRules::titleLine({}, history), QStringLiteral("Νίκος"));

    const QList<ui::HistoryFigure> figures = ui::CustomerHistoryRules::figures(history, clock);
    ASSERT_EQ(figures.size(), 4);
    // The number is taken from the history itself, so the test doesn't fix how many of the 55
    // orders fall into its window.
    EXPECT_EQ(figures[0].value, QString::number(history.count));
    // An order every three days is 7/3, about 2.3 a week, and reads as 2.
    EXPECT_EQ(figures[1].value, QStringLiteral("2 φορές την εβδομάδα"));
    EXPECT_EQ(figures[2].value, QStringLiteral("σήμερα"));
    EXPECT_EQ(figures[3].value, QStringLiteral("21 είδη"));

    const QList<ui::UsualRow> usual = ui::CustomerHistoryRules::usualRows(history);
    // 21 products qualify, but only 15 are listed.
    ASSERT_EQ(usual.size(), 15);
    // A single arg() fills both places marked %1, so the text says that the product was in all the
    // counted orders.
    EXPECT_EQ(usual[0].share, QStringLiteral("%1/%1").arg(history.count));
    EXPECT_EQ(usual[0].typical, QStringLiteral("2 κιβ"));

    const QList<ui::HistoryOrderRow> orders = ui::CustomerHistoryRules::orderRows(history, clock);
    ASSERT_EQ(orders.size(), 40);
    EXPECT_EQ(orders[0].title, QStringLiteral("Δε 30/03/2026"));
    EXPECT_EQ(orders[1].title, QStringLiteral("Πα 27/03/2026"));
    EXPECT_EQ(orders[0].subtitle, QStringLiteral("Email · Νίκος"));
    EXPECT_EQ(orders[1].subtitle, QStringLiteral("Email"));
    EXPECT_EQ(orders[0].items, QStringLiteral("21 είδη"));
    EXPECT_EQ(orders[0].lines[0].quantity, QStringLiteral("2 κιβ"));
    // The 21st line is P, which has no ordered quantity as text; its pieces are shown instead.
    EXPECT_EQ(orders[0].lines[20].quantity, QStringLiteral("24 τεμ"));

    // Records only older than six months: none in the window and no rhythm.
    QList<OrderStat> old = records.mid(50);
    // The five oldest orders, 150 to 162 days back, move to between 350 and 362 days back. The
    // figures leave them out, yet the list of orders below still shows all five.
    for (OrderStat &each : old)
        each.time = each.time.addDays(-200);
    const app::CustomerHistory older = app::customerHistory(old, QStringLiteral("Κάβα Α"), {}, clock);
    const QList<ui::HistoryFigure> oldFigures = ui::CustomerHistoryRules::figures(older, clock);
    EXPECT_EQ(oldFigures[0].value, QStringLiteral("0"));
    EXPECT_EQ(oldFigures[1].value, QStringLiteral("—"));
    EXPECT_EQ(ui::CustomerHistoryRules::orderRows(older, clock).size(), 5);

    app::i18n::use(u"en");
    EXPECT_EQ(ui::CustomerHistoryRules::shortWeekday(QDate(2026, 3, 27)), QStringLiteral("Fr"));
}

namespace {

// Adds no setup of its own: the test calls start({}) itself and passes its own clocks to the demo
// records.
class DemoReportRulesTest : public testsupport::StateScreenTest {};

}  // namespace

TEST_F(DemoReportRulesTest, TheDemoStatisticsFallOnOneDayEachAndShowTheirTwoLateCustomers)
{
    start({});
    ASSERT_TRUE(state.demoMode());
    // Moments where counting days by hours would go wrong: just after midnight on the 23-hour day,
    // shortly before midnight, and within the hour that comes twice in October. The last is an
    // ordinary noon.
    for (const QDateTime &now : {inAthens(QDate(2026, 3, 29), 0, 20), inAthens(QDate(2026, 4, 20), 23, 50),
                                 inAthens(QDate(2026, 10, 25), 3, 30), inAthens(QDate(2026, 11, 12), 12)}) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        const testsupport::FixedClock clock(now, athens);
        // The demo records are made for the given clock, so the same 43 orders are expected
        // whatever the date.
        const QList<OrderStat> records = state.demoRecords(clock);
        const QList<ui::StatsTile> all =
            ui::StatsRules::tiles(app::Totals::of(app::recordsOfLastDays(records, 0, clock), clock));
        EXPECT_EQ(all[0].value, QStringLiteral("43"));
        EXPECT_EQ(ui::StatsRules::lateRows(app::lateCustomers(records, clock)).size(), 2);
        // Every record is on the picking list of exactly one day of the last year, and
        // the periods nest.
        qsizetype picked = 0;
        for (int back = 0; back < 365; ++back)
            picked += app::PickDay::of(records, clock.today().addDays(-back), false, clock).orders.size();
        // A record missing from the days would lower the sum and one counted on two days would
        // raise it.
        EXPECT_EQ(picked, 43);
        qsizetype shorter = 0;
        for (const int days : {1, 7, 30, 365}) {
            // A longer period must hold at least as many records as the one before it. After the
            // loop the variable holds the count for 365 days, which has to be all 43.
            const qsizetype counted = app::recordsOfLastDays(records, days, clock).size();
            EXPECT_LE(shorter, counted);
            shorter = counted;
        }
        EXPECT_EQ(shorter, 43);
        // A period of one day means today's calendar date, not the last 24 hours, so it must agree
        // with today's picking list even at 00:20.
        EXPECT_EQ(app::recordsOfLastDays(records, 1, clock).size(),
                  app::PickDay::of(records, clock.today(), false, clock).orders.size());
    }
}
