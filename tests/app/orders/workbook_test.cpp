/*
 * Tests the pieces below a finished workbook: XML text, column letters, number text, cell styles,
 * ERP column choice, order dates and export file names. Small helpers are called directly with
 * tables of inputs and results. Where the exact markup matters, sheetXml() unpacks a built
 * workbook and the test searches its sheet for literal XML, which pins down style numbers and
 * attribute order. Other tests read the workbook back through the engine's reader and look only at
 * values.
 */
#include "app/orders/erp_columns.h"
#include "app/orders/export_file_name.h"
#include "app/orders/order_workbook.h"
#include "app/orders/workbook_xml_p.h"

#include "engine/xlsx_reader.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/xlsx_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives an empty string when the archive has no first sheet. A check that some text is absent
// would then pass, so it means little without a check in the same test that finds something.
QString sheetXml(const QByteArray &workbook)
{
    for (const auto &[name, content] : testsupport::zipMembers(workbook)) {
        if (name == u"xl/worksheets/sheet1.xml")
            return QString::fromUtf8(content);
    }
    return {};
}

TEST(WorkbookXml, EscapesMarkupAndLeavesOutWhatXmlCannotCarry)
{
    // Apostrophes stay as they are, as do tab, line feed and carriage return. Control characters,
    // lone surrogate halves and the noncharacters FFFE and FFFF vanish, while the replacement
    // character FFFD next to them is valid and stays.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a&b<c>\"d\"'e'"), QStringLiteral("a&amp;b&lt;c&gt;&quot;d&quot;'e'")},
        {QStringLiteral("tab\there\nline\rend"), QStringLiteral("tab\there\nline\rend")},
        {QStringLiteral("\u0000\u0008\u000B\u000C\u001F\u007F\u0085\u009Fx"), QStringLiteral("x")},
        {QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b") + QChar(0xD800), QStringLiteral("ab")},
        {QStringLiteral("\uFFFE\uFFFF\uFFFD"), QStringLiteral("\uFFFD")},
        {QStringLiteral("😀"), QStringLiteral("😀")},
    };
    for (const auto &[text, xml] : cases)
        EXPECT_EQ(app::xmlText(text), xml) << text.toStdString();
}

TEST(WorkbookXml, CutsLongTextsWithoutSplittingAPair)
{
    // The emoji is two UTF-16 units, the fourth and fifth here, so a limit of 4 would keep only
    // half of it. It is dropped whole, and the result is one shorter than the limit. In the next
    // case the pair ends exactly at 4 and is kept.
    EXPECT_EQ(app::xmlText(QStringLiteral("abc😀"), 4), QStringLiteral("abc"));
    EXPECT_EQ(app::xmlText(QStringLiteral("ab😀c"), 4), QStringLiteral("ab😀"));
    // The limit counts the characters kept, not their escapes.
    EXPECT_EQ(app::xmlText(QStringLiteral("\u0001&&&"), 2), QStringLiteral("&amp;&amp;"));
    // Without an explicit limit the text is cut at the longest length a cell may have.
    EXPECT_EQ(app::xmlText(QString(40000, u'x')).size(), app::maxCellLength);
}

TEST(WorkbookXml, ColumnLettersGoOnPastZ)
{
    // The cases sit on both sides of each change in length. One and two letters cover 26 + 26 * 26
    // = 702 columns, so counted from 0 the last is 701, ZZ, and 702 starts with AAA.
    const std::pair<int, const char *> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},
                                                  {27, "AB"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto &[column, letters] : cases)
        EXPECT_EQ(app::columnLetters(column), QLatin1String(letters)) << column;
}

TEST(WorkbookXml, NumbersArePlainDecimalsThatKeepWholeAndFractionApart)
{
    // The second field marks a fraction, which keeps ".0" even when nothing follows the point.
    // Exponents never appear in the results, and 0.1 + 0.2 keeps all the digits needed to read the
    // same double back. The last case is marked whole but lies above the signed limit of about
    // 9.2e18, so it is written as a fraction.
    const std::pair<engine::Number, const char *> cases[] = {
        {{3, false}, "3"},
        {{-12, false}, "-12"},
        {{3, true}, "3.0"},
        {{2.5, true}, "2.5"},
        {{-0.25, true}, "-0.25"},
        {{1e-7, true}, "0.0000001"},
        {{1e20, true}, "100000000000000000000.0"},
        {{0.1 + 0.2, true}, "0.30000000000000004"},
        {{1e19, false}, "10000000000000000000.0"},  // beyond a 64-bit integer
    };
    for (const auto &[number, text] : cases)
        EXPECT_EQ(app::numberText(number), QLatin1String(text)) << text;
}

TEST(WorkbookXml, CellsCarryAStyleOnlyWhenFormattedAndEmptyCellsOnlyWhenStyled)
{
    // A score of 89 makes this a highlighted row, and only the pieces are known. That gives both a
    // styled cell with a value and a styled one without.
    engine::Row toCheck;
    toCheck.code = QStringLiteral("1");
    toCheck.unit = engine::unitPieces;
    toCheck.score = 89;
    toCheck.pieces = 2.5;
    // The only detail has no value, so row 1 holds just its label and no B1. Row 2 stays empty,
    // the headers are in row 3 and the item in row 4.
    const QString xml = sheetXml(app::buildOrderXlsx({{QStringLiteral("Πωλητής"), {}}}, {toCheck}));
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Πωλητής</t></is></c></row>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<row r=\"3\">"))) << xml.toStdString();
    // C4 has its own style as the bold amount in the ordered unit. D4 has no boxes to show but is
    // still written, since the highlight needs a cell.
    EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"C4\" s=\"4\"><v>2.5</v></c><c r=\"D4\" s=\"3\"/>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("mergeCells")));  // no title without a subject first
    // Style 0 is the default in a sheet, so cells without a format leave the attribute out.
    EXPECT_FALSE(xml.contains(QStringLiteral("s=\"0\"")));
}

TEST(WorkbookXml, APlainTableTakesTheWidthsItIsGiven)
{
    // NaN means that no width is given for a column. Only the first of the two columns gets an
    // entry, and its fraction is kept.
    const QString xml = sheetXml(
        app::buildTableXlsx(QStringLiteral("x"), {QStringLiteral("a"), QStringLiteral("b")}, {}, {16.5, std::nan("")}));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cols><col min=\"1\" max=\"1\" width=\"16.5\" customWidth=\"1\"/></cols>")))
        << xml.toStdString();
    // When no column has a width, the cols element itself must be left out, as the format does not
    // allow an empty one.
    EXPECT_FALSE(sheetXml(app::buildTableXlsx(QStringLiteral("x"), {QStringLiteral("a")}, {}, {std::nan("")}))
                     .contains(QStringLiteral("<cols")));
}

TEST(WorkbookXml, OnlyTheStyleSheetSpansSeveralLines)
{
    // The two sides must agree for every part, so the style sheet has to have more than one line
    // break and each other part at most one.
    for (const auto &[name, content] : testsupport::zipMembers(app::buildTableXlsx(QStringLiteral("x"), {}, {})))
        EXPECT_EQ(content.count('\n') > 1, name == u"xl/styles.xml") << name.toStdString();
}

TEST(ErpColumns, PresetsCustomColumnsAndTheGeneralLayout)
{
    QStringList formats;
    for (const app::ErpPreset &preset : app::erpPresets())
        formats.append(preset.format);
    EXPECT_EQ(formats,
              QStringList({QStringLiteral("softone"), QStringLiteral("entersoft"), QStringLiteral("epsilon")}));
    EXPECT_EQ(app::customColumns().size(), 14);
    // For a preset the chosen ids are ignored: asking for "qty" still gives all the preset's
    // columns.
    EXPECT_EQ(app::erpColumns(QStringLiteral("epsilon"), {QStringLiteral("qty")}), app::erpPresets()[2].columns);

    // Custom ids keep their order and their repeats, so "qty" comes out twice, while the unknown
    // id is dropped without an error.
    const QList<app::ErpColumn> custom =
        app::erpColumns(QStringLiteral("custom"), {QStringLiteral("qty"), QStringLiteral("nonsense"),
                                                   QStringLiteral("itemCode"), QStringLiteral("qty")});
    const QList<app::ErpColumn> expected{{QStringLiteral("qty"), QStringLiteral("Ποσότητα όπως γράφτηκε")},
                                         {QStringLiteral("itemCode"), QStringLiteral("Κωδικός είδους")},
                                         {QStringLiteral("qty"), QStringLiteral("Ποσότητα όπως γράφτηκε")}};
    EXPECT_EQ(custom, expected);

    // These mean the general workbook.
    EXPECT_TRUE(app::erpColumns(QStringLiteral("custom"), {}).isEmpty());
    // An id list with nothing valid in it behaves like an empty one. Format names are matched
    // exactly, so "SoftOne" is not the preset "softone".
    EXPECT_TRUE(app::erpColumns(QStringLiteral("custom"), {QStringLiteral("nonsense")}).isEmpty());
    EXPECT_TRUE(app::erpColumns(QStringLiteral("general"), {QStringLiteral("qty")}).isEmpty());
    EXPECT_TRUE(app::erpColumns(QStringLiteral("SoftOne"), {}).isEmpty());
}

TEST(ErpColumns, TheDateIsTheOrdersLocalDateElseToday)
{
    // Fixes both the present time and the zone, so the results do not depend on the machine. Today
    // is 1 April 2025 in Athens.
    const testsupport::FixedClock clock(QDateTime(QDate(2025, 4, 1), QTime(12, 0), QTimeZone::utc()),
                                        QTimeZone("Europe/Athens"));
    const QList<app::ErpColumn> dateOnly{{QStringLiteral("date"), QStringLiteral("Ημερομηνία")}};
    // Athens is two hours ahead of UTC in early March, so 23:30Z is 01:30 on the next day and
    // gives 6 March. With an offset of +02:00 the day stays the 5th. Times without a zone are
    // taken as local. A text that is no date falls back to today, just like a missing one.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("2025-03-05T23:30:00Z"), QStringLiteral("06/03/2025")},
        {QStringLiteral("2025-03-05T23:30:00.250+02:00"), QStringLiteral("05/03/2025")},
        {QStringLiteral("2025-03-05T23:30:00"), QStringLiteral("05/03/2025")},
        {QStringLiteral("2025-03-05"), QStringLiteral("05/03/2025")},
        {QStringLiteral("χθες"), QStringLiteral("01/04/2025")},
        {QString(), QStringLiteral("01/04/2025")},
    };
    for (const auto &[iso, date] : cases) {
        app::OrderDetails details;
        // The empty case leaves the key out entirely, so it tests an order without a date rather
        // than one with an empty date.
        if (!iso.isEmpty())
            details.insert(QStringLiteral("date"), iso);
        // One blank item is needed, because a data row exists only for an item. The date is then
        // in A2, which is row 1 and column 0 of the grid.
        const engine::Grid grid =
            engine::readXlsxGrids(app::buildErpXlsx(dateOnly, details, {engine::Row{}}, clock)).value(0);
        EXPECT_EQ(grid.value(1).value(0), date) << iso.toStdString();
    }
}

TEST(ExportFileName, KeepsWhatAFileNameCanHoldAndCountsCharacters)
{
    const QDateTime march5(QDate(2025, 3, 5), QTime(18, 30));
    // The emoji is one character but two UTF-16 units, so this is 60 characters in 61 units. A
    // limit that counted units would cut it in half.
    const QString sixty = QString(59, u'α') + QStringLiteral("😀");
    // Forbidden and control characters are removed, not replaced, so a line break joins the words
    // around it. The limit of 60 applies afterwards, followed by a second trim: 59 letters and "
    // b" are cut to 59 letters and a space, and the space goes too. A name with nothing left
    // becomes the unknown customer.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Κάβα Αθήνα"), QStringLiteral("Κάβα Αθήνα")},
        {QStringLiteral("A/B:C*D"), QStringLiteral("ABCD")},
        {QStringLiteral("  x\\y?\"<z>|  "), QStringLiteral("xyz")},
        {QStringLiteral("Κάβα\r\nBcc: x\u0007\u0085"), QStringLiteral("ΚάβαBcc x")},
        {QString(70, u'Κ'), QString(60, u'Κ')},
        {QString(59, u'a') + QStringLiteral(" b"), QString(59, u'a')},  // trimmed again after the cut
        {sixty + QStringLiteral("ω"), sixty},                           // 60 characters, 61 UTF-16 units
        {QString(59, u'a') + QChar(0xD83D), QString(59, u'a')},         // a lone half is no character
        {QStringLiteral("/:*?"), QStringLiteral("Άγνωστος πελάτης")},
        {QStringLiteral("   "), QStringLiteral("Άγνωστος πελάτης")},
    };
    // The date and extension are added after the cut, so they do not count towards the 60
    // characters.
    for (const auto &[customer, name] : cases)
        EXPECT_EQ(app::exportFileName(customer, march5), name + QStringLiteral(" - 05-03-2025.xlsx"))
            << customer.toStdString();
}

}  // namespace
