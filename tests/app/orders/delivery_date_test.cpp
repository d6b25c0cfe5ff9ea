/*
 * Checks how deliveryDate() finds the delivery day in the lines of an order mail, and how such a
 * day is written out. A table gives the time of receipt, the lines and the expected day with the
 * line it came from; one test runs the table against a fixed clock. Lines are tried in order and
 * the first that gives a usable day wins, while an ambiguous, past or too distant day counts as
 * none.
 */
#include "app/orders/delivery_date.h"

#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

using app::deliveryDate;

namespace {

// Must stay above deliveryCases: the table is filled at start-up through inAthens(), which reads
// this zone, and globals of one source file are initialised in the order they are defined.
const QTimeZone athensZone("Europe/Athens");

// The default of ten in the morning is the same date in Athens and in UTC, so the hour matters
// only in the cases that pass one.
QDateTime inAthens(int year, int month, int day, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), athensZone);
}

// A weekday means its next occurrence after the day of receipt: on Thursday 5 June, "Δευτέρα" is 9
// June and "Πέμπτη" is 12 June, not the same day. Two weekdays in a line, or a weekday beside
// hours or "Ωράριο", read as opening times and give nothing.
struct DeliveryCase {
    const char *what;
    // Days are counted from the local date of receipt. 21:30 UTC on 25 October is 00:30 on the
    // 26th in Athens, so "αύριο" is the 27th; counted in UTC it would be the 26th.
    QDateTime received;
    // A numeric date needs a cue such as "παράδοση", "για" or "μέχρι" in its line, so "Παραγγελία
    // 10/6" gives nothing. The cue may sit inside a longer word, as "by" does in "Standby 10/6",
    // whereas "ΑΥΡΙΟ" has to be a whole word.
    QStringList lines;
    // From 1 May, 30/6 is 60 days ahead and accepted, while 1/7 is 61 and refused. Without a year,
    // 3/1 read on 20 December falls in the next year; a written year is kept, so 3/1/25 is past. A
    // day beyond a short month runs over, 31/4 to 1 May and 30/2/2024 to 1 March, but 32/6 and
    // 5/13 are no dates. After a refused date the weekday in the same line still counts.
    std::optional<QDate> date;  // none: no line gives a date
    // Expected without the white space around it, but otherwise as written, with its case and
    // accents.
    QString line;               // the line that gave the date
};

// 2025-06-04 is a Wednesday, 2025-06-05 a Thursday, 2025-10-25 the Saturday
// before Athens leaves summer time.
const DeliveryCase deliveryCases[] = {
    {"tomorrow in the subject",
     inAthens(2025, 6, 4),
     {QStringLiteral("ΓΙΑ ΑΥΡΙΟ")},
     QDate(2025, 6, 5),
     QStringLiteral("ΓΙΑ ΑΥΡΙΟ")},
    {"the day after tomorrow, lower case and accented, trimmed",
     inAthens(2025, 6, 4),
     {QStringLiteral("  Παράδοση μεθαύριο, ευχαριστώ \t")},
     QDate(2025, 6, 6),
     QStringLiteral("Παράδοση μεθαύριο, ευχαριστώ")},
    {"English tomorrow",
     inAthens(2025, 6, 4),
     {QStringLiteral("Delivery tomorrow please")},
     QDate(2025, 6, 5),
     QStringLiteral("Delivery tomorrow please")},
    {"tomorrow only as a whole word", inAthens(2025, 6, 4), {QStringLiteral("ΑΥΡΙΟΝ ΚΑΙ ΧΘΕΣΑΥΡΙΟ")}, std::nullopt, {}},
    {"the same weekday is a week later",
     inAthens(2025, 6, 5),
     {QStringLiteral("Παράδοση Πέμπτη")},
     QDate(2025, 6, 12),
     QStringLiteral("Παράδοση Πέμπτη")},
    {"a weekday alone",
     inAthens(2025, 6, 5),
     {QStringLiteral("Δευτέρα")},
     QDate(2025, 6, 9),
     QStringLiteral("Δευτέρα")},
    {"a weekday in the genitive",
     inAthens(2025, 6, 5),
     {QStringLiteral("μέχρι της Τρίτης")},
     QDate(2025, 6, 10),
     QStringLiteral("μέχρι της Τρίτης")},
    {"two weekdays give nothing", inAthens(2025, 6, 5), {QStringLiteral("Δευτέρα ή Τρίτη")}, std::nullopt, {}},
    {"Monday to Friday with hours",
     inAthens(2025, 6, 5),
     {QStringLiteral("Δευτέρα - Παρασκευή 9-5")},
     std::nullopt,
     {}},
    {"one weekday with a time range", inAthens(2025, 6, 5), {QStringLiteral("Τρίτη 9:30 – 14:00")}, std::nullopt, {}},
    {"opening hours", inAthens(2025, 6, 5), {QStringLiteral("Ωράριο: Τρίτη")}, std::nullopt, {}},
    {"delivery on Tuesday",
     inAthens(2025, 6, 5),
     {QStringLiteral("Παράδοση την Τρίτη")},
     QDate(2025, 6, 10),
     QStringLiteral("Παράδοση την Τρίτη")},
    {"no English Sunday", inAthens(2025, 6, 5), {QStringLiteral("Delivery on Sunday")}, std::nullopt, {}},
    {"the Greek Sunday",
     inAthens(2025, 6, 5),
     {QStringLiteral("Κυριακή")},
     QDate(2025, 6, 8),
     QStringLiteral("Κυριακή")},
    {"a date across the year turn",
     inAthens(2025, 12, 20),
     {QStringLiteral("παράδοση 3/1")},
     QDate(2026, 1, 3),
     QStringLiteral("παράδοση 3/1")},
    {"a written year is kept", inAthens(2025, 12, 20), {QStringLiteral("παράδοση 3/1/25")}, std::nullopt, {}},
    {"a four-digit year across the turn",
     inAthens(2025, 12, 31),
     {QStringLiteral("Έως 02-01-2026")},
     QDate(2026, 1, 2),
     QStringLiteral("Έως 02-01-2026")},
    {"a date just past gives nothing", inAthens(2025, 3, 10), {QStringLiteral("παράδοση 5/3")}, std::nullopt, {}},
    {"a past date goes on to the weekday",
     inAthens(2025, 3, 10),
     {QStringLiteral("παράδοση 5/3 Τρίτη")},
     QDate(2025, 3, 11),
     QStringLiteral("παράδοση 5/3 Τρίτη")},
    {"a two-digit year",
     inAthens(2025, 5, 1),
     {QStringLiteral("για 12/5/25")},
     QDate(2025, 5, 12),
     QStringLiteral("για 12/5/25")},
    {"too far ahead", inAthens(2025, 5, 1), {QStringLiteral("για 12/8/25")}, std::nullopt, {}},
    {"the last day of the window",
     inAthens(2025, 5, 1),
     {QStringLiteral("για 30/6")},
     QDate(2025, 6, 30),
     QStringLiteral("για 30/6")},
    {"a day past the window", inAthens(2025, 5, 1), {QStringLiteral("για 1/7")}, std::nullopt, {}},
    {"31 April is 1 May",
     inAthens(2025, 4, 20),
     {QStringLiteral("ΠΑΡΑΔΟΣΗ: 31.04")},
     QDate(2025, 5, 1),
     QStringLiteral("ΠΑΡΑΔΟΣΗ: 31.04")},
    {"30 February of a leap year",
     inAthens(2024, 2, 27),
     {QStringLiteral("για 30/2")},
     QDate(2024, 3, 1),
     QStringLiteral("για 30/2")},
    {"an impossible day goes on to the weekday",
     inAthens(2025, 6, 5),
     {QStringLiteral("παράδοση 32/6 Τρίτη")},
     QDate(2025, 6, 10),
     QStringLiteral("παράδοση 32/6 Τρίτη")},
    {"an impossible month", inAthens(2025, 6, 5), {QStringLiteral("για 5/13")}, std::nullopt, {}},
    {"a cue with an article",
     inAthens(2025, 6, 5),
     {QStringLiteral("Στείλτε τα μέχρι τις 10/6")},
     QDate(2025, 6, 10),
     QStringLiteral("Στείλτε τα μέχρι τις 10/6")},
    {"a cue inside a longer word",
     inAthens(2025, 6, 5),
     {QStringLiteral("Standby 10/6")},
     QDate(2025, 6, 10),
     QStringLiteral("Standby 10/6")},
    {"a date without a cue", inAthens(2025, 6, 5), {QStringLiteral("Παραγγελία 10/6")}, std::nullopt, {}},
    {"the subject beats the body",
     inAthens(2025, 6, 4),
     {QStringLiteral("Παραγγελία για αύριο"), QStringLiteral("Καλημέρα"), QStringLiteral("Παράδοση Παρασκευή")},
     QDate(2025, 6, 5),
     QStringLiteral("Παραγγελία για αύριο")},
    {"a later line when earlier ones say nothing",
     inAthens(2025, 6, 4),
     {QStringLiteral("Παραγγελία"), QStringLiteral("Δευτέρα ή Τρίτη"), QStringLiteral(" Παράδοση Παρασκευή ")},
     QDate(2025, 6, 6),
     QStringLiteral("Παράδοση Παρασκευή")},
    {"no lines", inAthens(2025, 6, 4), {}, std::nullopt, {}},
    {"two days after the Saturday before winter time",
     inAthens(2025, 10, 25, 23, 30),
     {QStringLiteral("μεθαύριο")},
     QDate(2025, 10, 27),
     QStringLiteral("μεθαύριο")},
    {"the base day is the local date",
     QDateTime(QDate(2025, 10, 25), QTime(21, 30), QTimeZone::utc()),
     {QStringLiteral("αύριο")},
     QDate(2025, 10, 27),
     QStringLiteral("αύριο")},
};

}  // namespace

TEST(DeliveryDate, FindsTheFirstStatedDay)
{
    // The clock stands later than the receipts in the table, so a day counted from now instead of
    // from the receipt would not match. It also supplies the zone that makes a UTC receipt a local
    // date.
    const testsupport::FixedClock clock(inAthens(2026, 1, 1), athensZone);
    for (const DeliveryCase &c : deliveryCases) {
        SCOPED_TRACE(c.what);
        const std::optional<app::DeliveryDate> found = deliveryDate(c.lines, c.received, clock);
        // Must be an ASSERT: it ends the test on a mismatch, so c.date is known to hold a day when
        // it is dereferenced below.
        ASSERT_EQ(found.has_value(), c.date.has_value());
        if (found) {
            EXPECT_EQ(found->date, *c.date);
            EXPECT_EQ(found->line, c.line);
        }
    }
}

// The long form has no year, the short one does. Sunday and Monday are the two ends of Qt's
// weekday numbers, 7 and 1, where a shifted list of names would show.
TEST(DeliveryDate, TextsCarryTheWeekdayAndTwoDigitDayAndMonth)
{
    struct {
        QDate date;
        QString text;
        QString dmy;
    } const cases[] = {
        {QDate(2025, 6, 5), QStringLiteral("Πέμπτη 05/06"), QStringLiteral("05/06/2025")},
        {QDate(2025, 6, 8), QStringLiteral("Κυριακή 08/06"), QStringLiteral("08/06/2025")},
        {QDate(2026, 12, 28), QStringLiteral("Δευτέρα 28/12"), QStringLiteral("28/12/2026")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(app::deliveryText(c.date), c.text);
        EXPECT_EQ(app::deliveryDmy(c.date), c.dmy);
    }
}
