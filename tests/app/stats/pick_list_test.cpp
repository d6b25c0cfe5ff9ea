/*
 * Follows order records from the choice of a day to the printed, saved or shared picking list.
 * PickDay::of selects the records of one day and sums their items per code and customer;
 * pickFigures and pickCustomers turn those sums into boxes and pieces, and pickHtml and
 * exportPickList put them on a page or into a workbook. Which day a record belongs to depends on
 * the clock passed in, so the tests fix both the time and the Athens zone. Pieces per box are
 * supplied only when figures are made, never stored in the list. The export tests run a started
 * application state and take their day from its demo records.
 */
#include "app/pick_export.h"
#include "app/stats/pick_list.h"
#include "app/stats/report_numbers.h"
#include "app/stats/stats_totals.h"

#include "platform/errors.h"
#include "tests/app/app_state_fixture.h"
#include "tests/support/fake_programs.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_share_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

using app::OrderStat;
using app::StatItem;

using testsupport::athens;
using testsupport::inAthens;

namespace {

StatItem item(const QString &code, app::StatQuantity qty, const QString &name = {})
{
    // Written quantity and unit stay empty, so these items count purely as pieces and never as
    // boxes of unknown size.
    return {code, name.isEmpty() ? QStringLiteral("Είδος ") + code : name, {}, {}, qty};
}

OrderStat pickRecord(QString customer, QDateTime time, QList<StatItem> items, std::optional<QDate> delivery = {})
{
    OrderStat made;
    // The id is put together from customer and time before either is moved into the record;
    // setting it later would read moved-from values.
    made.id = customer + time.toString(Qt::ISODate);
    made.time = std::move(time);
    made.customer = std::move(customer);
    made.items = std::move(items);
    made.delivery = delivery;
    return made;
}

// The day the clocks go forward in Athens, so it has 23 hours and its midnights lie at different
// offsets from UTC.
const QDate day(2026, 3, 29);

}  // namespace

TEST(PickList, TotalsPerCodeWithEachCustomersShareInBoxesWhereThePiecesPerBoxAreKnown)
{
    const testsupport::FixedClock clock(inAthens(day, 12), athens);
    const QList<OrderStat> records{
        pickRecord(QStringLiteral("Κάβα Β"), inAthens(day, 9), {item(QStringLiteral("20"), qint64(12))}),
        pickRecord(QStringLiteral("Κάβα Α"), inAthens(day, 10),
                   {item(QStringLiteral("A1"), 2.5), item(QStringLiteral("20"), qint64(24)),
                    item(QStringLiteral("100"), qint64(10))}),
        pickRecord({}, inAthens(day, 11), {item(QStringLiteral("A1"), qint64(1))}),
        pickRecord(QString(), inAthens(day, 11, 30), {item(QStringLiteral("A1"), qint64(2))}),
        // Before midnight in Athens, and after it in UTC: the day before.
        pickRecord(QStringLiteral("Κάβα Γ"), inAthens(day.addDays(-1), 23, 59),
                   {item(QStringLiteral("20"), qint64(6))}),
    };
    // With false, records are chosen by their own local time. The first four fall on the day, and
    // the fifth, at 23:59 the evening before, is left out.
    const app::PickDay pick = app::PickDay::of(records, day, false, clock);
    EXPECT_EQ(pick.orders.size(), 4);
    EXPECT_EQ(pick.customers, 3) << "the empty name counts once";
    ASSERT_EQ(pick.lines.size(), 3);
    EXPECT_EQ(pick.lines, app::pickList(records, day, false, clock));
    // Character codes: 100, 20, A1.
    EXPECT_EQ(pick.lines[0].code, QStringLiteral("100"));
    // Codes are ordered as text, not as numbers, which puts 100 before 20.
    EXPECT_EQ(pick.lines[1].code, QStringLiteral("20"));
    EXPECT_EQ(pick.lines[2].code, QStringLiteral("A1"));

    const app::PickLine &twenty = pick.lines[1];
    // 12 + 24 pieces; the 6 of the evening before are not in it. At 12 to a box that makes 3
    // boxes.
    EXPECT_EQ(twenty.total, (app::PickAmount{36, 0}));
    EXPECT_EQ(app::pickFigures(twenty.total, 12).boxes, 3);
    // The largest share comes first, whatever the order of the records. With a known box size the
    // shares are in boxes, 24 / 12 and 12 / 12; without one they are the pieces themselves.
    EXPECT_EQ(app::pickCustomers(twenty, 12), QStringLiteral("Κάβα Α (2), Κάβα Β (1)"));
    EXPECT_EQ(app::pickCustomers(twenty, std::nullopt), QStringLiteral("Κάβα Α (24), Κάβα Β (12)"));
    // The null and the empty customer name are merged under one label, and their 1 + 2 pieces
    // outrank the 2.5 of the named customer.
    EXPECT_EQ(app::pickCustomers(pick.lines[2], std::nullopt), QStringLiteral("Άγνωστος πελάτης (3), Κάβα Α (2,5)"));
    EXPECT_EQ(pick.lines[2].total.pieces, 5.5);

    // By delivery date the records of other days count.
    QList<OrderStat> delivered = records;
    // With true, only the delivery date counts: this record, written the day before, is the single
    // match, and the four without a delivery date drop out although they were written on the day.
    delivered[4].delivery = day;
    EXPECT_EQ(app::PickDay::of(delivered, day, true, clock).orders.size(), 1);
    EXPECT_TRUE(app::PickDay::of({}, day, false, clock).lines.isEmpty());
}

TEST(ReportNumbers, BoxesAndOneDecimalTextsAreRoundedBeforeTheyAreWritten)
{
    // Boxes are rounded to one decimal: 10 / 6 gives 1.7. An unknown size and a size of 0 both
    // give no box figure, so nothing is divided by zero, and the pieces are still reported.
    EXPECT_EQ(app::pickFigures({10, 0}, 6).boxes, 1.7);
    EXPECT_EQ(app::pickFigures({12, 0}, 6).boxes, 2);
    EXPECT_EQ(app::pickFigures({3, 0}, 4).boxes, 0.8) << "7.5 tenths round away from zero";
    EXPECT_EQ(app::pickFigures({12, 0}, std::nullopt).boxes, std::nullopt);
    EXPECT_EQ(app::pickFigures({12, 0}, 0).boxes, std::nullopt);
    EXPECT_EQ(app::pickFigures({12, 0}, std::nullopt).pieces, 12);

    // Rounding comes first, then the text: 2.96 rounds to 3.0 and loses its decimal, and -0.04
    // becomes "0" without a minus sign. The decimal mark is a comma and thousands are not grouped.
    const std::pair<double, const char *> texts[] = {
        {3.0, "3"},    {2.5, "2,5"}, {1.7, "1,7"}, {2.96, "3"},     {-0.04, "0"},        {-0.06, "-0,1"},
        {0.05, "0,1"}, {0, "0"},     {36, "36"},   {2.3333, "2,3"}, {1234.56, "1234,6"}, {-2.5, "-2,5"}};
    for (const auto &[value, text] : texts)
        EXPECT_EQ(app::oneDecimalText(value), QString::fromUtf8(text)) << value;

    // Shares in whole numbers: floating point would give 14 and 57.
    const std::tuple<int, int, int> shares[] = {{29, 200, 15}, {23, 40, 58}, {169, 200, 85}, {168, 200, 84},
                                                {1, 3, 33},    {2, 3, 67},   {0, 0, 0},      {5, 5, 100}};
    // Halves round up: 29 of 200 is 14.5 percent and gives 15, 23 of 40 is 57.5 and gives 58.
    // Nothing out of nothing is 0 percent.
    for (const auto &[part, whole, percent] : shares)
        EXPECT_EQ(app::wholePercent(part, whole), percent) << part << "/" << whole;
}

// Boxes whose pieces per box were not known never pass for pieces: they stand
// as boxes beside the pieces, and count at the size known by now.
TEST(PickList, BoxesOfUnknownSizeStandApartFromThePieces)
{
    // An amount holds pieces first, then boxes of unknown size: here 5 pieces and 21 boxes. The
    // line is filled by hand, so its total is an input of its own and is not summed from the
    // customers below.
    app::PickLine line{QStringLiteral("A1"), QStringLiteral("Ούζο"), {5, 21}, {}};
    line.perCustomer.insert(QStringLiteral("Κάβα Α"), {0, 21});
    line.perCustomer.insert(QStringLiteral("Κάβα Β"), {3, 0});
    line.perCustomer.insert(QStringLiteral("Κάβα Γ"), {2, 1});
    const app::PickFigures unsized = app::pickFigures(line.total, std::nullopt);
    EXPECT_EQ(unsized.boxes, 21);
    EXPECT_EQ(unsized.pieces, 5);
    // With boxes only, the piece figure is absent, not 0, so the list does not claim that there is
    // nothing to pick.
    EXPECT_EQ(app::pickFigures({0, 21}, std::nullopt).pieces, std::nullopt);
    // Units are written only where a customer has both kinds; a single kind appears as a bare
    // number.
    EXPECT_EQ(app::pickCustomers(line, std::nullopt),
              QStringLiteral("Κάβα Α (21), Κάβα Β (3), Κάβα Γ (1 κιβ. + 2 τεμ.)"));
    // Once the size is known the boxes turn into pieces: 21 * 6 + 5 = 131, and 131 / 6 rounds to
    // 21.8 boxes.
    const app::PickFigures sized = app::pickFigures(line.total, 6);
    EXPECT_EQ(sized.pieces, 131);
    EXPECT_EQ(sized.boxes, 21.8);
    // The order follows the converted amounts too: Γ has 6 + 2 = 8 pieces and moves ahead of Β
    // with 3, while Α leads with 126.
    EXPECT_EQ(app::pickCustomers(line, 6), QStringLiteral("Κάβα Α (21), Κάβα Γ (1,3), Κάβα Β (0,5)"));
}

TEST(RecordsOfLastDays, CountCalendarDaysBackAcrossTheClockChanges)
{
    struct Case {
        QDateTime now;
        int days;
        QDateTime record;
        bool counted;
    };
    // The window opens at local midnight, one day fewer back than the number asked for, because
    // today is counted. Most cases test a record just inside or just outside that midnight. A
    // count of 0 sets no limit, which is why a record from 2020 still counts.
    const Case cases[] = {
        // "Today" just after midnight counts nothing of the day before.
        {inAthens(QDate(2026, 3, 30), 0, 1), 1, inAthens(QDate(2026, 3, 29), 23, 59), false},
        {inAthens(QDate(2026, 3, 30), 0, 1), 1, inAthens(QDate(2026, 3, 30), 0, 0), true},
        // 29 March has 23 hours: 24 hours back from midnight would reach into the 28th.
        {inAthens(QDate(2026, 3, 30), 10), 2, inAthens(QDate(2026, 3, 28), 23, 30), false},
        {inAthens(QDate(2026, 3, 30), 10), 2, inAthens(QDate(2026, 3, 29), 0, 0), true},
        // 25 October has 25 hours: 24 hours back would miss its first hour.
        {inAthens(QDate(2026, 10, 26), 10), 2, inAthens(QDate(2026, 10, 25), 0, 30), true},
        {inAthens(QDate(2026, 10, 26), 10), 2, inAthens(QDate(2026, 10, 24), 23, 59), false},
        // Seven days are today and the six before.
        {inAthens(QDate(2026, 4, 1), 9), 7, inAthens(QDate(2026, 3, 26), 0, 0), true},
        {inAthens(QDate(2026, 4, 1), 9), 7, inAthens(QDate(2026, 3, 25), 23, 59), false},
        {inAthens(QDate(2026, 4, 1), 9), 0, inAthens(QDate(2020, 1, 1), 0, 0), true},
    };
    for (const Case &each : cases) {
        const testsupport::FixedClock clock(each.now, athens);
        const QList<OrderStat> records{pickRecord(QStringLiteral("Α"), each.record, {})};
        EXPECT_EQ(app::recordsOfLastDays(records, each.days, clock).size(), each.counted ? 1 : 0)
            << each.now.toString(Qt::ISODate).toStdString() << " " << each.days << " "
            << each.record.toString(Qt::ISODate).toStdString();
    }
}

TEST(PickHtml, ThePageNamesTheDayAndCountsAndEscapesOutsideText)
{
    const testsupport::FixedClock clock(inAthens(day, 12), athens);
    const QList<OrderStat> records{
        pickRecord(QStringLiteral("Ο \"Νίκος\" <Α&Β>"), inAthens(day, 9),
                   {item(QStringLiteral("<b>1"), qint64(10), QStringLiteral("Ούζο & 'Τσίπουρο'"))}),
        pickRecord({}, inAthens(day, 10), {item(QStringLiteral("2"), qint64(3))}, day),
    };
    // Only the first code has a box size, so the page must show one line with boxes and one
    // without.
    const app::PerBoxOf perBox = [](const QString &code) {
        return code == u"<b>1" ? std::optional<double>(6) : std::nullopt;
    };
    const QString page =
        app::pickHtml(app::PickDay::of(records, day, false, clock), perBox, QStringLiteral("Ποτά & Σία"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"el\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Λίστα συλλογής 29-03-2026</title>")));
    // The page opens the print dialog by itself once loaded, so an export for printing has only to
    // open the file.
    EXPECT_TRUE(page.contains(QStringLiteral("<body onload=\"window.print()\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Λίστα συλλογής · 29/03/2026</h1>")));
    EXPECT_TRUE(
        page.contains(QStringLiteral("<div class=\"sub\">Ποτά &amp; Σία · 2 παραγγελίες · 2 πελάτες · 2 είδη</div>")));
    // 10 pieces at 6 to a box show as 1,7 in both the boxes cell and the customer's share. Markup
    // characters and double quotes are escaped in every outside text; the single quote stays, so
    // such text must not be put into a single-quoted attribute.
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<tr><td class=\"ck\">☐</td><td>&lt;b&gt;1</td><td>Ούζο &amp; 'Τσίπουρο'</td><td class=\"n\">1,7</td>"
        "<td class=\"n\">10</td><td class=\"c\">Ο &quot;Νίκος&quot; &lt;Α&amp;Β&gt; (1,7)</td></tr>")));
    // Without a box size the boxes cell is there but empty, which keeps the columns aligned.
    EXPECT_TRUE(page.contains(QStringLiteral("<td class=\"n\"></td><td class=\"n\">3</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Συλλογή: ____________ &nbsp; Έλεγχος: ____________")));

    // Control characters are dropped, including U+0085 from above the ASCII range.
    EXPECT_EQ(app::htmlEscaped(QStringLiteral("a\u0001'<b>\u0085")), QStringLiteral("a'&lt;b&gt;"));

    // Only the second record has a delivery date, so one order remains. An empty company name goes
    // together with its separator.
    const QString delivered = app::pickHtml(app::PickDay::of(records, day, true, clock), perBox, QString());
    EXPECT_TRUE(delivered.contains(QStringLiteral("<h1>Λίστα συλλογής · παράδοση 29/03/2026</h1>")));
    EXPECT_TRUE(delivered.contains(QStringLiteral("<div class=\"sub\">1 παραγγελίες · 1 πελάτες · 1 είδη</div>")));
}

namespace {

struct PickExportTest : StartedStateTest {
    // A demo day with orders, counted from the state's clock.
    app::PickDay demoDay(app::AppState &state)
    {
        // Walks back from today, at most 30 days, and takes the first day that has lines. That
        // keeps the tests independent of which days the demo data fills.
        const QList<OrderStat> records = testsupport::runTask(state.loadStats());
        for (int back = 0; back < 30; ++back) {
            app::PickDay pick = app::PickDay::of(records, clock.today().addDays(-back), false, clock);
            if (!pick.lines.isEmpty())
                return pick;
        }
        // ADD_FAILURE records the failure and carries on, as the fatal macros cannot be used in a
        // function that returns a value.
        ADD_FAILURE() << "no demo day with orders";
        return {};
    }

    // The state is given a pointer to this clock. As a fixture member it outlives the state, which
    // is local to each test body.
    testsupport::FixedClock clock{inAthens(QDate(2026, 5, 7), 12), athens};
};

}  // namespace

TEST_F(PickExportTest, TheWorkbookGoesIntoTheExportFolderThePageIntoTheTemporaryOneBothOpened)
{
    // The recorder takes the place of xdg-open before anything is exported, so opening a file is
    // only recorded.
    testsupport::FakePrograms programs;
    programs.addRecorder(QStringLiteral("xdg-open"));
    const auto state = start({.clock = &clock});
    const QString folder = path(QStringLiteral("Εξαγωγές"));
    changeSettings(*state, [&folder](app::Settings &settings) {
        settings.outDir = folder;
        settings.companyName = QStringLiteral("Ποτά & Σία");
    });
    const app::PickDay pick = demoDay(*state);

    const QString saved = testsupport::runTask(app::exportPickList(*state, pick, QStringLiteral("excel"), {}));
    EXPECT_EQ(saved, QDir(folder).filePath(app::pickFileName(pick.day, QStringLiteral("xlsx"))));
    EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("xdg-open")), QStringList{saved});
    EXPECT_TRUE(QFileInfo(saved).size() > 0);
    // A second export of the same day leaves the first workbook alone and gets a numbered name.
    EXPECT_EQ(testsupport::runTask(app::exportPickList(*state, pick, QStringLiteral("excel"), {})),
              QDir(folder).filePath(
                  QStringLiteral("Λίστα συλλογής %1 (2).xlsx").arg(pick.day.toString(QStringLiteral("dd-MM-yyyy")))));

    const QString printed = testsupport::runTask(app::exportPickList(*state, pick, QStringLiteral("print"), {}));
    // Both sides go through QFileInfo so that they are compared as absolute paths. The page
    // belongs in the temporary folder even though an export folder is set.
    EXPECT_EQ(QFileInfo(printed).absolutePath(), QFileInfo(*platform::tempDir()).absoluteFilePath());
    EXPECT_TRUE(printed.endsWith(app::pickFileName(pick.day, QStringLiteral("html"))));
    QFile page(printed);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The counts and the lines are those of the day given, in UTF-8.
    const auto perBox = [&state](const QString &code) { return state->perBoxOf(code); };
    EXPECT_EQ(QString::fromUtf8(page.readAll()), app::pickHtml(pick, perBox, QStringLiteral("Ποτά & Σία")));
}

TEST_F(PickExportTest, SharingHandsTheWorkbookToTheShareSheetAndRaisesItsFailure)
{
    const auto state = start({.clock = &clock});
    const app::PickDay pick = demoDay(*state);
    testsupport::ScriptedShareSheet shareSheet(true);
    // Sharing returns the word "share" instead of a path, as there is no saved file for the caller
    // to show.
    EXPECT_EQ(testsupport::runTask(app::exportPickList(*state, pick, QStringLiteral("share"), {nullptr, &shareSheet})),
              QStringLiteral("share"));
    ASSERT_EQ(shareSheet.shared.size(), 1);
    EXPECT_EQ(shareSheet.shared[0].text, QString());
    EXPECT_EQ(shareSheet.shared[0].subject,
              QStringLiteral("Λίστα συλλογής ") + pick.day.toString(QStringLiteral("dd/MM/yyyy")));
    ASSERT_EQ(shareSheet.shared[0].files.size(), 1);
    EXPECT_EQ(QFileInfo(shareSheet.shared[0].files[0]).fileName(), app::pickFileName(pick.day, QStringLiteral("xlsx")));

    // A share sheet that reports failure must surface as an AppError; returning normally would
    // look like a successful share.
    testsupport::ScriptedShareSheet missing(false);
    EXPECT_THROW(testsupport::runTask(app::exportPickList(*state, pick, QStringLiteral("share"), {nullptr, &missing})),
                 platform::AppError);
}
