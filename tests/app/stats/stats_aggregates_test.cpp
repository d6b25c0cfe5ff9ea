/*
 * Checks the figures worked out from recorded orders: duplicates, a customer's last order and
 * rhythm, late customers, the orders of a day and totals. The helpers build OrderStat records in
 * memory, and the tests pass them on with, where the day or hour matters, a clock fixed in the
 * Athens zone, so results don't hang on the machine's date. The first test works on the process's
 * own TZ instead, and the usualText test switches the shared language; both put back what they
 * changed. Many dates lie around the clock changes of 29 March and 25 October 2026, where hours
 * and calendar days disagree.
 */
#include "app/stats/customer_history.h"
#include "app/stats/late_customers.h"
#include "app/stats/stats_queries.h"
#include "app/stats/stats_rules_p.h"
#include "app/stats/stats_totals.h"
#include "app/storage/translation.h"

#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"

#include <QHash>
#include <QTimeZone>

#include <ctime>

#include <gtest/gtest.h>

#include <vector>

using app::OrderStat;
using app::StatItem;

using testsupport::athens;
using testsupport::inAthens;

namespace {

// Fixes both the moment and the zone. "Today" and the edges of a day are then Athens ones,
// whatever zone the tests run in.
testsupport::FixedClock clockAt(QDateTime now)
{
    return testsupport::FixedClock(std::move(now), athens);
}

// Tables spell their texts in UTF-8.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

using Texts = std::vector<const char *>;

QStringList texts(const Texts &utf8)
{
    QStringList list;
    for (const char *each : utf8)
        list.append(text(each));
    return list;
}

// The quantity text and the numeric quantity are independent, so a test can leave the text empty
// and see the number used. Whole amounts are passed as qint64 and fractions as double.
StatItem item(const char *code, const char *qtyText = "1", const char *unit = "ΤΕΜ", app::StatQuantity qty = qint64(1))
{
    return {text(code), QStringLiteral("Είδος ") + text(code), text(qtyText), text(unit), qty};
}

QList<StatItem> itemsOf(const Texts &codes)
{
    QList<StatItem> items;
    for (const char *code : codes)
        items.append(item(code));
    return items;
}

OrderStat record(QString id, QDateTime time, QString customer, QString code, QList<StatItem> items = {item("A")})
{
    OrderStat made;
    made.id = std::move(id);
    made.time = std::move(time);
    made.customer = std::move(customer);
    made.customerCode = std::move(code);
    made.items = std::move(items);
    made.lines = int(made.items.size());
    // A copy made once: a test that raises lines afterwards leaves autoLines at the number of
    // items.
    made.autoLines = made.lines;
    return made;
}

// For literals: decodes them as UTF-8 and hands over to the overload above, so both build records
// by the same rules.
OrderStat record(const char *id, QDateTime time, const char *customer, const char *code,
                 QList<StatItem> items = {item("A")})
{
    return record(text(id), std::move(time), text(customer), text(code), std::move(items));
}

QStringList idsOf(const QList<OrderStat> &records)
{
    QStringList ids;
    for (const OrderStat &each : records)
        ids.append(each.id);
    return ids;
}

// Orders of one customer every gap days, the last on the given day, each just
// after midnight (still the day before in UTC).
QList<OrderStat> everyGapDays(int count, int gap, QDate last)
{
    // Runs from the oldest to the newest, and the id is the number of gaps before the last order:
    // 5 orders 10 days apart up to 1 May have the ids 4 to 0 and start on 22 March. The days are
    // subtracted from the date before the time of day is added, so a clock change between two
    // orders doesn't shift the gap.
    QList<OrderStat> records;
    for (int k = count - 1; k >= 0; --k)
        records.append(record(QString::number(k), inAthens(last.addDays(-gap * k), 0, 30), QStringLiteral("Κάβα"),
                              QStringLiteral("30.01")));
    return records;
}

}  // namespace

// Compares the quick answer of LocalDays::of with the full conversion. The zone of the process has
// to be Athens for this, because system local times are the ones that may take the quick way.
TEST(LocalDays, TheDayOfASystemLocalTimeIsTheDayItConvertsToAcrossClockChanges)
{
    // Kept so that the zone can be put back at the end; the environment is shared with the tests
    // that run later in this process.
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Athens");
    // Setting the variable is not enough: the C library goes on with the zone it has already read
    // until tzset reads TZ again.
    tzset();
    // Without this check a machine lacking the zone data could run the comparisons in a zone that
    // has no clock change on these days, and they would prove nothing.
    ASSERT_EQ(QTimeZone::systemTimeZone().id(), QByteArray("Europe/Athens"));
    const app::LocalDays days(platform::systemClock());
    // Records read from the file hold system local time, the moments of the fast way.
    const auto read = OrderStat::fromJson(platform::Json{{"id", "1"}, {"t", "2026-03-29T00:30:00.000"}});
    // Half past midnight in Athens on 29 March is 22:30 UTC on the 28th, so a day taken from UTC
    // would be one too early.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->time.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(days.of(read->time), QDate(2026, 3, 29));
    // Both starts are the day before a change, so the 432 steps of ten minutes run over the day
    // before, the day of the change and the day after.
    for (const QDate start : {QDate(2026, 3, 28), QDate(2026, 10, 24)}) {
        for (int minutes = 0; minutes < 3 * 24 * 60; minutes += 10) {
            // addSecs moves by real seconds, not by the clock face. The steps therefore skip the
            // hour missing in March and pass twice through the repeated hour in October.
            const QDateTime local = QDateTime(start, QTime(0, 0)).addSecs(60 * minutes);
            EXPECT_EQ(days.of(local), days.converted(local)) << local.toString(Qt::ISODate).toStdString();
            // The same moment given in UTC has to be converted first and must still land on the
            // local date.
            EXPECT_EQ(days.of(local.toUTC()), local.date());
        }
    }
    // An unset variable reads as a null array. Writing that back would leave TZ defined but empty,
    // which is not the same as unset, hence the two branches.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
}

TEST(SameCustomer, CodesDecideWhenBothAreKnownElseTheTrimmedLowerCaseNames)
{
    struct Case {
        const char *recordName, *recordCode, *name, *code;
        bool same;
    };
    // The first two rows set codes against names: equal codes join different names, and different
    // codes part equal names. Once either side lacks a code the names decide, and the last two
    // rows show that names empty after trimming match nobody, otherwise all unnamed orders would
    // become one customer.
    const Case cases[] = {
        {"Κάβα Νίκος", "30.01", "Άλλο όνομα", "30.01", true},
        {"Κάβα Νίκος", "30.01", "Κάβα Νίκος", "30.02", false},
        {"Κάβα Νίκος", "30.01", " κάβα νίκος ", "", true},
        {" ΜΠΆΡ ΔΉΜΗ", "", "μπάρ δήμη", "30.02", true},
        {"", "", "", "", false},
        {"  ", "", " ", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.recordName) + '|' + c.recordCode + '|' + c.name + '|' + c.code);
        const OrderStat recorded = record("1", inAthens(QDate(2026, 5, 4), 9), c.recordName, c.recordCode);
        EXPECT_EQ(app::sameCustomer(recorded, text(c.name), text(c.code)), c.same);
    }
}

// Each case puts one order against one record, so a row shows a single rule: the age limit, the
// share of codes needed, how codes are counted, or whose record it is.
TEST(DuplicateOf, ARecentRecordOfTheCustomerSharingEnoughCodesIsADuplicate)
{
    const QDateTime now = inAthens(QDate(2026, 5, 6), 12);
    const testsupport::FixedClock clock = clockAt(now);
    struct Case {
        const char *what;
        Texts orderCodes;
        Texts recordCodes;
        int hoursAgo;
        const char *recordId;
        const char *orderName;
        const char *orderCode;
        int shared;  // 0: no duplicate
    };
    // The share is measured against the order's distinct, non-empty codes: 2 of 4 is too few, 3 of
    // 5 is enough. In the row with a repeated code, A counted twice would make 2 of 3 and a false
    // duplicate; counted once it is 1 of 3. In the row with empty codes, A is 1 of 1, whereas
    // counting the blanks would make it 1 of 3 and miss the duplicate. The age limit lies between
    // 47 and 49 hours.
    const Case cases[] = {
        {"one code, 47 hours ago", {"A"}, {"A", "B"}, 47, "old", "Κάβα", "30.01", 1},
        {"one code, 49 hours ago", {"A"}, {"A"}, 49, "old", "Κάβα", "30.01", 0},
        {"3 of 5 shared", {"A", "B", "C", "D", "E"}, {"A", "B", "C", "X"}, 2, "old", "Κάβα", "30.01", 3},
        {"2 of 5 shared", {"A", "B", "C", "D", "E"}, {"A", "B"}, 2, "old", "Κάβα", "30.01", 0},
        {"2 of 4 shared", {"A", "B", "C", "D"}, {"A", "B", "X"}, 2, "old", "Κάβα", "30.01", 0},
        {"3 of 4 shared", {"A", "B", "C", "D"}, {"A", "B", "C"}, 2, "old", "Κάβα", "30.01", 3},
        {"a code twice in the record counts once", {"A", "B", "C"}, {"A", "A", "X"}, 2, "old", "Κάβα", "30.01", 0},
        {"empty codes are not the order's", {"A", "", ""}, {"A"}, 2, "old", "Κάβα", "30.01", 1},
        {"the order's own record", {"A"}, {"A"}, 2, "new", "Κάβα", "30.01", 0},
        {"same name, other code", {"A"}, {"A"}, 2, "old", "Κάβα", "30.02", 0},
        {"no code: the names decide", {"A"}, {"A"}, 2, "old", " κάβα", "", 1},
        {"no code, other name", {"A"}, {"A"}, 2, "old", "Μπαρ", "", 0},
        {"no codes at all", {"", ""}, {"A"}, 2, "old", "Κάβα", "30.01", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The record's id is "new" in one row, the same id that is passed below as the order's
        // own. Such a record is left out, or an order passed on again would be reported as its own
        // duplicate.
        const QList<OrderStat> records{
            record(c.recordId, now.addSecs(-3600 * c.hoursAgo), "Κάβα", "30.01", itemsOf(c.recordCodes))};
        const auto duplicate = app::duplicateOf(records, texts(c.orderCodes), text(c.orderName), text(c.orderCode),
                                                QStringLiteral("new"), clock);
        // No result reads as 0 shared codes, so one comparison covers both outcomes.
        EXPECT_EQ(duplicate ? duplicate->shared : 0, c.shared);
    }
}

TEST(DuplicateOf, TheRecordSharingMostWinsThenTheLaterOneAndHoursAreRealHoursAcrossAClockChange)
{
    // The clocks went forward in the night: 28 March at 13:00 was 47 hours before 30 March at 13:00.
    const testsupport::FixedClock clock = clockAt(inAthens(QDate(2026, 3, 30), 13));
    const QString kava = QStringLiteral("Κάβα");
    const QString code = QStringLiteral("30.01");
    const QStringList order = texts({"A", "B", "C"});
    // All three records qualify: "first" shares 3 of the 3 codes, the other two share 2 each. The
    // oldest has to win here, which shows that the number shared comes before the time.
    const QList<OrderStat> records{
        record("first", inAthens(QDate(2026, 3, 28), 13), "Κάβα", "30.01", itemsOf({"A", "B", "C"})),
        record("later", inAthens(QDate(2026, 3, 30), 8), "Κάβα", "30.01", itemsOf({"A", "B"})),
        record("latest", inAthens(QDate(2026, 3, 30), 9), "Κάβα", "30.01", itemsOf({"B", "C"})),
    };
    const auto most = app::duplicateOf(records, order, kava, code, QStringLiteral("new"), clock);
    ASSERT_TRUE(most);
    EXPECT_EQ(most->record.id, QStringLiteral("first"));
    EXPECT_EQ(most->shared, 3);
    // Without "first" the two left share 2 codes each, so the time decides and 09:00 beats 08:00.
    // It is also the later one in the list.
    const auto tie = app::duplicateOf(records.mid(1), order, kava, code, QStringLiteral("new"), clock);
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->record.id, QStringLiteral("latest"));
}

TEST(LastOrderOf, TheCustomersNewestRecordWithItemsTheFirstOfEqualTimes)
{
    const QDateTime monday = inAthens(QDate(2026, 5, 4), 9);
    // Two records are newer than Monday's pair and must both be passed over, one for having no
    // items and one for its other customer code, although the name is the same. Of the pair with
    // equal times the one that comes first in the list is taken.
    const QList<OrderStat> records{
        record("older", monday.addDays(-7), "Κάβα", "30.01"),
        record("first of two", monday, "Κάβα", "30.01"),
        record("second of two", monday, "Κάβα", "30.01"),
        record("empty", monday.addDays(1), "Κάβα", "30.01", {}),
        record("other customer", monday.addDays(2), "Κάβα", "30.02"),
    };
    const auto last = app::lastOrderOf(records, QStringLiteral("Κάβα"), QStringLiteral("30.01"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, QStringLiteral("first of two"));
    EXPECT_FALSE(app::lastOrderOf(records, QStringLiteral("Μπαρ"), QStringLiteral("30.09")));
}

// The wording follows from the gap and from whether the days share a weekday. A whole number of
// weeks on one weekday names that weekday, a gap of 7 on mixed weekdays is just weekly, and gaps
// of 1 to 4 days become times a week.
TEST(UsualText, NamesTheWeekdayTimesAWeekOrTheDays)
{
    const QDate tuesday(2026, 5, 5);
    // These lie 14 days apart, yet the first case passes a gap of 7: the days serve to find the
    // common weekday, and the gap is taken as given.
    const QList<QDate> tuesdays{tuesday, tuesday.addDays(14), tuesday.addDays(28)};
    const QList<QDate> mixed{tuesday, tuesday.addDays(1)};
    struct Case {
        QList<QDate> days;
        int gap;
        const char *text;
    };
    // Times a week is 7 divided by the gap, rounded: 7/2 = 3.5 gives 4, 7/3 = 2.33 gives 2 and 7/4
    // = 1.75 gives 2. At 5 days it would come to once a week, and the text names the days instead.
    // A single day is enough to name a weekday, as the Sunday row shows.
    const Case cases[] = {
        {tuesdays, 7, "κάθε Τρίτη"},
        {tuesdays, 14, "κάθε 2 εβδομάδες (Τρίτη)"},
        {{tuesday.addDays(5)}, 21, "κάθε 3 εβδομάδες (Κυριακή)"},
        {mixed, 7, "κάθε εβδομάδα"},
        {mixed, 14, "κάθε 14 ημέρες"},
        {mixed, 1, "7 φορές την εβδομάδα"},
        {mixed, 2, "4 φορές την εβδομάδα"},
        {mixed, 3, "2 φορές την εβδομάδα"},
        {mixed, 4, "2 φορές την εβδομάδα"},
        {mixed, 5, "κάθε 5 ημέρες"},
        {mixed, 6, "κάθε 6 ημέρες"},
        {mixed, 10, "κάθε 10 ημέρες"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::usualText(c.days, c.gap), text(c.text)) << c.gap;

    // The language is shared state that usualText reads without being told, so it has to go back
    // to Greek below; the Greek texts expected in later tests would fail otherwise.
    app::i18n::use(u"en");
    EXPECT_EQ(app::usualText(tuesdays, 7), QStringLiteral("every Tuesday"));
    EXPECT_EQ(app::usualText(tuesdays, 14), QStringLiteral("every 2 weeks (Tuesday)"));
    EXPECT_EQ(app::usualText(mixed, 2), QStringLiteral("4 times a week"));
    EXPECT_EQ(app::usualText(mixed, 10), QStringLiteral("every 10 days"));
    app::i18n::use(u"el");
}

// One day has no gap and so no median. The gaps 3, 1 and 10 sort to 1, 3, 10 with 3 in the middle;
// the gaps 1, 4, 7 and 2 sort to 1, 2, 4, 7, and of the two middle ones the larger, 4, is taken.
TEST(MedianGap, IsTheUpperMiddleGapInCalendarDays)
{
    const QDate start(2026, 3, 1);
    EXPECT_EQ(app::medianGap({start}), std::nullopt);
    EXPECT_EQ(app::medianGap({start, start.addDays(3), start.addDays(4), start.addDays(14)}), 3);
    EXPECT_EQ(app::medianGap({start, start.addDays(1), start.addDays(5), start.addDays(12), start.addDays(14)}), 4);
}

// The rhythm goes from times to local days, then to distinct days within the window, then to the
// median gap and its wording. It stays empty when there are fewer than three distinct days or when
// the gap is too long to call a habit.
TEST(CustomerHistory, RhythmFromTheDistinctLocalDaysAcrossClockChanges)
{
    struct Case {
        const char *what;
        QList<QDateTime> times;
        QDate today;
        const char *rhythm;
    };
    // In the row above 60 days the gaps are 62 and 63, and the three orders do lie in the window,
    // so it is the gap that empties the rhythm. In the last row the order at 23:59 falls one
    // minute outside: if it counted, the median would still be 7, but a Monday among the Tuesdays
    // would turn the text into "every week". The order at midnight has to count, or two days would
    // be left and no rhythm.
    const Case cases[] = {
        // The week that crosses the change is the upper middle gap: counted as 6
        // days (by hours, or by the dates of another zone) it would make the rhythm
        // "every 6 days".
        {"six days, then a week across the spring change, just after midnight",
         {inAthens(QDate(2026, 3, 18), 0, 30), inAthens(QDate(2026, 3, 24), 0, 30),
          inAthens(QDate(2026, 3, 31), 0, 30)},
         QDate(2026, 4, 2),
         "κάθε εβδομάδα"},
        {"a week across the autumn change, then six days, at half past two",
         {inAthens(QDate(2026, 10, 20), 2, 30), inAthens(QDate(2026, 10, 27), 2, 30),
          inAthens(QDate(2026, 11, 2), 2, 30)},
         QDate(2026, 11, 3),
         "κάθε εβδομάδα"},
        {"three Tuesdays a week apart",
         {inAthens(QDate(2026, 5, 5), 9), inAthens(QDate(2026, 5, 12), 9), inAthens(QDate(2026, 5, 19), 9)},
         QDate(2026, 6, 3),
         "κάθε Τρίτη"},
        {"every second Tuesday",
         {inAthens(QDate(2026, 5, 5), 9), inAthens(QDate(2026, 5, 19), 9), inAthens(QDate(2026, 6, 2), 9)},
         QDate(2026, 6, 3),
         "κάθε 2 εβδομάδες (Τρίτη)"},
        {"two order days only",
         {inAthens(QDate(2026, 5, 5), 9), inAthens(QDate(2026, 5, 12), 9)},
         QDate(2026, 6, 3),
         ""},
        {"two orders on one day count once",
         {inAthens(QDate(2026, 5, 5), 9), inAthens(QDate(2026, 5, 5), 17), inAthens(QDate(2026, 5, 12), 9)},
         QDate(2026, 6, 3),
         ""},
        {"a gap above 60 days",
         {inAthens(QDate(2026, 1, 2), 9), inAthens(QDate(2026, 3, 5), 9), inAthens(QDate(2026, 5, 7), 9)},
         QDate(2026, 6, 3),
         ""},
        {"the window starts at midnight 183 days back",
         {inAthens(QDate(2025, 12, 1), 23, 59), inAthens(QDate(2025, 12, 2), 0, 0), inAthens(QDate(2025, 12, 9), 0, 0),
          inAthens(QDate(2025, 12, 16), 0, 0)},
         QDate(2025, 12, 2).addDays(183),
         "κάθε Τρίτη"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<OrderStat> records;
        for (const QDateTime &time : c.times)
            records.append(
                record(QString::number(records.size()), time, QStringLiteral("Κάβα"), QStringLiteral("30.01")));
        // Five past midnight in Athens is still the day before in UTC, so a window counted from
        // the UTC date would start a day early and let in the order at 23:59 of the last row.
        const app::CustomerHistory history = app::customerHistory(
            records, QStringLiteral("Κάβα"), QStringLiteral("30.01"), clockAt(inAthens(c.today, 0, 5)));
        EXPECT_EQ(history.rhythm, text(c.rhythm));
        // The list of orders is not cut to the window or to distinct days: orders that add nothing
        // to the rhythm are still in it.
        EXPECT_EQ(history.orders.size(), c.times.size());
    }
}

TEST(CustomerHistory, OrdersNewestFirstUsualItemsWithTheirTypicalQuantityAndWhatTheNewestOrderLacks)
{
    const QDate today(2026, 6, 3);
    // Oldest first, while the history is expected newest first. Of the six, "other" belongs to
    // another customer, and "out of window" lies 184 days back, so it appears among the orders but
    // not in the counts.
    const QList<OrderStat> records{
        record("out of window", inAthens(today.addDays(-184), 23, 59), "Κάβα", "30.01", {item("OLD")}),
        record("1", inAthens(today.addDays(-30), 9), "Κάβα", "30.01",
               {item("A", "2", "ΚΙΒ"),
                item("B", "", "ΤΕΜ", 2.5),
                {QStringLiteral("A"), QStringLiteral("Νέο όνομα"), QStringLiteral("3"), QStringLiteral("ΚΙΒ"),
                 qint64(36)}}),
        record("2", inAthens(today.addDays(-20), 9), "Κάβα", "30.01",
               {item("A", "2", "ΚΙΒ"), item("B", "", "ΤΕΜ", 2.5)}),
        record("other", inAthens(today.addDays(-15), 9), "Μπαρ", "30.02", {item("A")}),
        record("3", inAthens(today.addDays(-10), 9), "Κάβα", "30.01", {item("A", "2", "ΚΙΒ"), item("C")}),
        record("4", inAthens(today.addDays(-1), 9), "Κάβα", "30.01", {item("C"), item("D", "", "", qint64(12))}),
    };
    const app::CustomerHistory history =
        app::customerHistory(records, QStringLiteral("Κάβα"), QStringLiteral("30.01"), clockAt(inAthens(today, 8)));
    EXPECT_EQ(idsOf(history.orders), texts({"4", "3", "2", "1", "out of window"}));
    EXPECT_EQ(history.last(), inAthens(today.addDays(-1), 9));
    EXPECT_EQ(history.count, 4);
    // Counts item lines, not distinct codes: 3 + 2 + 2 + 2 lines over 4 records, with both lines
    // of A in record 1.
    EXPECT_DOUBLE_EQ(history.avgItems, 9.0 / 4);
    // One entry per code and record, the later line of A standing for record 1;
    // the name is that of the oldest record of the window.
    QHash<QString, app::UsualItem> usual;
    for (const app::UsualItem &each : history.usual)
        usual.insert(each.code, each);
    // Looked up by code because B and C both occur in two records; the order between them is left
    // open. Just the ends are fixed, A with 3 records first and D with 1 last.
    ASSERT_EQ(usual.size(), 4);
    EXPECT_EQ(history.usual.first().code, QStringLiteral("A"));
    EXPECT_EQ(history.usual.last().code, QStringLiteral("D"));
    EXPECT_EQ(usual[QStringLiteral("A")].name, QStringLiteral("Νέο όνομα"));
    // The quantities of A are 3, 2 and 2 over its three records, so 2 is the typical one.
    EXPECT_EQ(usual[QStringLiteral("A")].typical, QStringLiteral("2 ΚΙΒ"));
    EXPECT_EQ(usual[QStringLiteral("A")].count, 3);
    // The quantity text of B is empty, so the number 2.5 stands in for it. D lacks the unit as
    // well and gets ΤΕΜ.
    EXPECT_EQ(usual[QStringLiteral("B")].typical, QStringLiteral("2.5 ΤΕΜ"));
    EXPECT_EQ(usual[QStringLiteral("B")].count, 2);
    EXPECT_EQ(usual[QStringLiteral("C")].typical, QStringLiteral("1 ΤΕΜ"));
    EXPECT_EQ(usual[QStringLiteral("D")].typical, QStringLiteral("12 ΤΕΜ"));
    // In more than half of the window's records and not in the newest: A only (B is in half).
    ASSERT_EQ(history.missing.size(), 1);
    EXPECT_EQ(history.missing[0].code, QStringLiteral("A"));

    // A customer without orders must give an empty history, with an average of 0 instead of a
    // division by no orders.
    const app::CustomerHistory none =
        app::customerHistory(records, QStringLiteral("Κανείς"), {}, clockAt(inAthens(today, 8)));
    EXPECT_TRUE(none.orders.isEmpty());
    EXPECT_EQ(none.last(), std::nullopt);
    EXPECT_EQ(none.avgItems, 0);
}

// Two conditions must hold together: the days since the last order reach 1.5 times the usual gap,
// and they pass that gap by at least 3 days. The result's overdue is the days since less the gap.
TEST(LateCustomers, LateAfterOneAndAHalfUsualGapsAndThreeDaysCountedInCalendarDays)
{
    struct Case {
        const char *what;
        int orderDays;
        int gap;
        QDate last;
        QDate today;
        int overdue;  // -1: not late
    };
    // With a gap of 10, 15 days is late by 5, and 14 is below 1.5 gaps. With a gap of 4, 6 days
    // reaches 1.5 gaps but is just 2 over, while 9 days on a gap of 6 meets both limits exactly.
    // The 50-day row isn't reported though 135 days have passed, and three order days are too few
    // for a usual gap.
    const Case cases[] = {
        {"every 10 days, last 15 days ago", 5, 10, QDate(2026, 5, 1), QDate(2026, 5, 16), 5},
        {"every 10 days, last 14 days ago", 5, 10, QDate(2026, 5, 2), QDate(2026, 5, 16), -1},
        {"15 days across the spring change", 5, 10, QDate(2026, 3, 20), QDate(2026, 4, 4), 5},
        {"15 days across the autumn change", 5, 10, QDate(2026, 10, 16), QDate(2026, 10, 31), 5},
        {"weekly up to the spring change, 3 weeks since", 5, 7, QDate(2026, 3, 29), QDate(2026, 4, 19), 14},
        {"1.5 gaps but only 2 days past the gap", 5, 4, QDate(2026, 5, 10), QDate(2026, 5, 16), -1},
        {"1.5 gaps and 3 days past the gap", 5, 6, QDate(2026, 5, 7), QDate(2026, 5, 16), 3},
        {"a usual gap of 50 days", 4, 50, QDate(2026, 1, 1), QDate(2026, 5, 16), -1},
        {"three order days only", 3, 10, QDate(2026, 4, 1), QDate(2026, 5, 16), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The orders are made at 00:30 and the clock stands at 00:05, so 15 calendar days are 25
        // minutes short of 15 full ones. Counting whole 24-hour spans would give 14 in the first
        // row and lose the customer.
        const QList<app::LateCustomer> late =
            app::lateCustomers(everyGapDays(c.orderDays, c.gap, c.last), clockAt(inAthens(c.today, 0, 5)));
        if (c.overdue < 0) {
            EXPECT_TRUE(late.isEmpty());
            continue;
        }
        ASSERT_EQ(late.size(), 1);
        EXPECT_EQ(late[0].daysSince, int(c.last.daysTo(c.today)));
        EXPECT_EQ(late[0].overdue, c.overdue);
    }
}

TEST(LateCustomers, GroupByCodeElseNameMostOverdueFirstWithTheirUsualRep)
{
    // Ελένη has two of the orders and Νίκος one, so she is the usual representative. The newest
    // order loses its name but keeps its code: it stays in the group, and the entry shows the code
    // in place of a name.
    QList<OrderStat> records = everyGapDays(5, 10, QDate(2026, 5, 1));
    records[0].rep = QStringLiteral("Νίκος");
    records[1].rep = QStringLiteral("Ελένη");
    records[2].rep = QStringLiteral("Ελένη");
    records.last().customer.clear();
    // Known by name only, in two spellings, two of the orders on one day: 4 days, a week apart.
    const QStringList spellings = texts({"Μπαρ Δήμος", " μπαρ δήμος"});
    // min(k, 3) puts the last two orders both on 2 May, after 11, 18 and 25 April. That makes four
    // distinct days, the least that counts, and they are reached only if the two spellings fall
    // into one group.
    for (int k = 0; k < 5; ++k)
        records.append(record(QStringLiteral("n%1").arg(k),
                              inAthens(QDate(2026, 4, 11).addDays(7 * std::min(k, 3)), 12), spellings[k % 2], {}));
    // Neither code nor name: never grouped.
    for (int k = 0; k < 5; ++k)
        records.append(record(QStringLiteral("x%1").arg(k), inAthens(QDate(2026, 3, 1).addDays(7 * k), 12), {}, {}));
    const QList<app::LateCustomer> late = app::lateCustomers(records, clockAt(inAthens(QDate(2026, 5, 16), 10)));
    ASSERT_EQ(late.size(), 2);
    // Sorted by days overdue, not by days since the last order: 14 - 7 = 7 comes before 15 - 10 =
    // 5, although the second customer has been silent longer. Had the nameless weekly orders been
    // grouped, their 48 - 7 = 41 days would lead the list.
    EXPECT_EQ(late[0], (app::LateCustomer{QStringLiteral("Μπαρ Δήμος"), QStringLiteral("κάθε Σάββατο"), {}, 14, 7}));
    EXPECT_EQ(late[1], (app::LateCustomer{QStringLiteral("30.01"), QStringLiteral("κάθε 10 ημέρες"),
                                          QStringLiteral("Ελένη"), 15, 5}));
}

TEST(OrdersOn, TheRecordsOfALocalCalendarDayByRecordingOrByDelivery)
{
    const QDate day(2026, 3, 29);
    // The day is that of the spring change and so an hour short. Ten past midnight is still the
    // 28th in UTC, so a comparison of UTC dates would drop the first record.
    QList<OrderStat> records{
        record("just after midnight", inAthens(day, 0, 10), "Κάβα", "30.01"),
        record("day before", inAthens(day.addDays(-1), 23, 59), "Κάβα", "30.01"),
        record("late that day", inAthens(day, 23, 59), "Κάβα", "30.01"),
    };
    records[0].delivery = day.addDays(1);
    records[1].delivery = day;
    const testsupport::FixedClock clock = clockAt(inAthens(day, 12));
    // The flag chooses the date compared: false takes the day of recording, true the delivery day.
    // The last record has no delivery date and must not turn up in the second answer.
    EXPECT_EQ(idsOf(app::ordersOn(records, day, false, clock)), texts({"just after midnight", "late that day"}));
    EXPECT_EQ(idsOf(app::ordersOn(records, day, true, clock)), texts({"day before"}));
}

TEST(Totals, AddUpEveryRecordInOnePassKeepingKeysInTheOrderMet)
{
    // No records must give zeros and empty groups, so a caller needs no special case for an empty
    // file.
    const app::Totals empty = app::Totals::of({});
    EXPECT_EQ(empty.orders, 0);
    EXPECT_EQ(empty.lines + empty.autoLines + empty.fixed + empty.unsure, 0);
    EXPECT_TRUE(empty.byCustomer.isEmpty() && empty.byItem.isEmpty() && empty.byRep.isEmpty()
                && empty.bySource.isEmpty() && empty.byDay.isEmpty());

    // Three items give autoLines 3; lines is then raised to 5, so the two sums come out different
    // and can't be mixed up unnoticed.
    OrderStat first = record("1", inAthens(QDate(2026, 3, 29), 0, 30), "Κάβα", "30.01",
                             {item("A", "2", "ΚΙΒ", qint64(12)), item("B"), item("A", "1", "ΤΕΜ", 0.5)});
    first.rep = QStringLiteral("Νίκος");
    first.source = QStringLiteral("Email");
    first.lines = 5;
    first.fixed = 1;
    first.unsure = 1;
    OrderStat second = record(
        "2", inAthens(QDate(2026, 3, 28), 9), "", "",
        {{QStringLiteral("A"), QStringLiteral("Νέο όνομα"), QStringLiteral("1"), QStringLiteral("ΤΕΜ"), qint64(1)}});
    second.source = QStringLiteral("Φωνή");
    OrderStat third = record("3", inAthens(QDate(2026, 3, 29), 23, 0), "Κάβα", "30.01", {});
    third.source = QStringLiteral("Email");
    const app::Totals totals = app::Totals::of({first, second, third}, clockAt(inAthens(QDate(2026, 3, 30), 9)));
    EXPECT_EQ(totals.orders, 3);
    // Lines are 5 + 1 + 0 and automatic ones 3 + 1 + 0. The third record has no items, yet counts
    // as an order.
    EXPECT_EQ(totals.lines, 6);
    EXPECT_EQ(totals.autoLines, 4);
    EXPECT_EQ(totals.fixed, 1);
    EXPECT_EQ(totals.unsure, 1);
    using CustomerEntry = std::pair<QString, app::Totals::CustomerCount>;
    // Copied into a list so that the order of the keys is compared too. Κάβα has 2 orders with 5 +
    // 0 lines; the record with neither name nor code goes under the label for an unknown customer.
    EXPECT_EQ(QList<CustomerEntry>(totals.byCustomer.begin(), totals.byCustomer.end()),
              (QList<CustomerEntry>{{QStringLiteral("Κάβα"), {2, 5}}, {QStringLiteral("Άγνωστος πελάτης"), {1, 1}}}));
    // A adds up to 12 + 0.5 + 1 over three lines, two of them in one order. Its name is the one
    // met last in the list, although that record is a day older than the first.
    EXPECT_EQ(*totals.byItem.find(QStringLiteral("A")), (app::Totals::ItemCount{QStringLiteral("Νέο όνομα"), 13.5, 3}));
    EXPECT_EQ(*totals.byRep.find(QStringLiteral("—")), 2);
    EXPECT_EQ(*totals.bySource.find(QStringLiteral("Email")), 2);
    using DayEntry = std::pair<QDate, int>;
    // The 29th stays ahead of the 28th because it was met first; the days are not sorted by date.
    EXPECT_EQ(QList<DayEntry>(totals.byDay.begin(), totals.byDay.end()),
              (QList<DayEntry>{{QDate(2026, 3, 29), 2}, {QDate(2026, 3, 28), 1}}));

    // The caller chooses the number to rank by. By lines A leads B with 3 to 1, and the optional
    // last argument cuts the list to that many entries.
    const auto count = [](const app::Totals::ItemCount &counted) { return counted.count; };
    const auto top = app::Totals::top(totals.byItem, count);
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0].first, QStringLiteral("A"));
    EXPECT_EQ(top[1].first, QStringLiteral("B"));
    EXPECT_EQ(app::Totals::top(totals.byItem, count, 1).size(), 1);
}
