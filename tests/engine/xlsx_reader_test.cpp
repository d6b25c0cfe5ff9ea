/*
 * Builds small workbooks in memory, reads them back and compares the texts. A test describes the
 * parts of a package with XlsxBuilder, or with a raw archive, and passes the bytes to
 * readXlsxGrids for the plain cells of the worksheets or to readXlsx for a table with named
 * columns taken from the first one. The helpers at the top write XML fragments and narrow a result
 * to its only grid or first row. Tests share no state, so each one states in its own XML
 * everything its expectation depends on.
 */
#include "engine/format_error.h"
#include "engine/xlsx_errors_p.h"
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using engine::Grid;
using engine::readXlsx;
using engine::readXlsxGrids;
using testsupport::XlsxBuilder;

namespace {

// For books with exactly one worksheet. Any other count records a failure and returns an empty
// grid; ADD_FAILURE is used because the fatal assertions of GoogleTest can't return from a
// function that has a result.
Grid onlyGrid(const XlsxBuilder &builder)
{
    const QList<Grid> grids = readXlsxGrids(builder.build());
    if (grids.size() != 1) {
        ADD_FAILURE() << "expected one worksheet, got " << grids.size();
        return {};
    }
    return grids.first();
}

// A grid without rows gives an empty list, so the comparison in the calling test fails instead of
// first() being called on an empty list.
QStringList firstRow(const XlsxBuilder &builder)
{
    const Grid grid = onlyGrid(builder);
    return grid.isEmpty() ? QStringList() : grid.first();
}

// Workbook relationships for worksheets, as (id, target) pairs.
QByteArray relationships(const QList<std::pair<QString, QString>> &targets)
{
    // Ids and targets go into the attributes unescaped, so they must not hold quotes, ampersands
    // or angle brackets.
    QString xml =
        QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (const auto &[id, target] : targets)
        xml += QStringLiteral("<Relationship Id=\"%1\" Type=\"worksheet\" Target=\"%2\"/>").arg(id, target);
    return (xml + QStringLiteral("</Relationships>")).toUtf8();
}

// Wraps raw XML in a workbook element. The prefix r is bound here, so the content can write r:id
// without declaring it; any other prefix must be declared in the content itself.
QByteArray workbook(const QString &content)
{
    return (QStringLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">")
            + content + QStringLiteral("</workbook>"))
        .toUtf8();
}

// The elements carry no namespace at all, which the reader accepts as well as the spreadsheet one.
QByteArray worksheet(const QString &sheetData)
{
    return (QStringLiteral("<worksheet><sheetData>") + sheetData + QStringLiteral("</sheetData></worksheet>")).toUtf8();
}

}  // namespace

TEST(XlsxReader, CellTextsByType)
{
    // The cells run from A1 to S1 and match the expected list one to one. The second shared string
    // joins its formatted runs, and the third leaves out the phonetic reading; D1 asks the same of
    // an inline string. J1 and K1 differ only in the cached value: a formula without one reads as
    // empty, since nothing is calculated.
    const XlsxBuilder book =
        XlsxBuilder()
            .sharedStringsXml(QStringLiteral(
                "<si><t>Κωδικός</t></si>"
                "<si><r><rPr><b/></rPr><t>Μπύρα </t></r><r><t xml:space=\"preserve\">Άλφα</t></r></si>"
                "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"))
            .sheetXml(QStringLiteral(
                "<row r=\"1\">"
                "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                "<c r=\"C1\" t=\"s\"><v>2</v></c>"
                "<c r=\"D1\" t=\"inlineStr\"><is><r><t>Ούζο</t></r><r><t> 700ml</t></r><rPh><t>x</t></rPh></is></c>"
                "<c r=\"E1\" t=\"b\"><v>1</v></c>"
                "<c r=\"F1\" t=\"b\"><v>0</v></c>"
                "<c r=\"G1\" t=\"b\"/>"
                "<c r=\"H1\" t=\"e\"><v>#N/A</v></c>"
                "<c r=\"I1\" t=\"str\"><f>A1&amp;\"x\"</f><v>Κωδικόςx</v></c>"
                "<c r=\"J1\"><f>1+1</f><v>2</v></c>"
                "<c r=\"K1\"><f>1+1</f></c>"
                "<c r=\"L1\"><v></v></c>"
                "<c r=\"M1\" t=\"d\"><v>2023-03-15T10:20:30</v></c>"
                "<c r=\"N1\" t=\"n\"><v>12.50</v></c>"
                "<c r=\"O1\" t=\"other\"><v>0012</v></c>"
                "<c r=\"P1\"><v>abc</v></c>"
                "<c r=\"Q1\" t=\"s\"/>"
                "<c r=\"R1\" t=\"inlineStr\"/>"
                "<c r=\"S1\" t=\"str\"><v> spaced </v><v>second</v></c>"
                "</row>"));
    // A boolean without a value counts as False, while shared, inline and untyped cells without
    // one are empty. N1 is rewritten as a number, 12.50 to 12.5, and so is O1 with its unknown
    // type, 0012 to 12. P1 is no number and keeps its text. S1 keeps its outer spaces and takes
    // the first of its two values.
    EXPECT_EQ(firstRow(book), (QStringList{QStringLiteral("Κωδικός"),
                                           QStringLiteral("Μπύρα Άλφα"),
                                           QStringLiteral("東京"),
                                           QStringLiteral("Ούζο 700ml"),
                                           QStringLiteral("True"),
                                           QStringLiteral("False"),
                                           QStringLiteral("False"),
                                           QStringLiteral("#N/A"),
                                           QStringLiteral("Κωδικόςx"),
                                           QStringLiteral("2"),
                                           {},
                                           {},
                                           QStringLiteral("2023-03-15 10:20:30"),
                                           QStringLiteral("12.5"),
                                           QStringLiteral("12"),
                                           QStringLiteral("abc"),
                                           {},
                                           {},
                                           QStringLiteral(" spaced ")}));
}

TEST(XlsxReader, DatesByBuiltInAndCustomNumberFormats)
{
    // The s attribute is a position in the style list below, not a format id: s="1" picks 14 and
    // s="5" picks 22. Position 99, a missing s and s="x" select no style, so those cells stay
    // plain numbers.
    const QString cells = QStringLiteral(
        "<row>"
        "<c s=\"1\"><v>45000</v></c><c s=\"2\"><v>45000</v></c><c s=\"3\"><v>45000</v></c>"
        "<c s=\"4\"><v>45000</v></c><c s=\"5\"><v>45000.75</v></c><c s=\"6\"><v>45000</v></c>"
        "<c s=\"99\"><v>45000</v></c><c><v>45000</v></c><c s=\"x\"><v>45000</v></c><c s=\"1\"><v>0.5</v></c>"
        "<c s=\"1\" t=\"s\"><v>0</v></c><c s=\"1\"><v>soon</v></c><c s=\"7\"><v>45000</v></c>"
        "</row>");
    XlsxBuilder book;
    // A letter d makes a date only as a real format code: it counts in dd/mm/yyyy, but not inside
    // quotes ("d") or brackets ([Red]). The entry for 14 tries to redefine a built-in id and has
    // no effect, since cells with s="1" still read as dates. Format 168 is used by a style but has
    // no code here, so its cell stays a number.
    book.sharedStrings({QStringLiteral("45000")})
        .styles({0, 14, 164, 165, 166, 22, 167, 168}, {{164, QStringLiteral("dd/mm/yyyy")},
                                                       {165, QStringLiteral("0.00\"d\"")},
                                                       {166, QStringLiteral("[Red]0.00")},
                                                       {167, QStringLiteral("General")},
                                                       {14, QStringLiteral("0.00")}})
        .sheetXml(cells);
    // The whole part of a serial number counts days and the fraction is the time: 45000.75 is
    // 18:00 on the day of 45000. With no whole part, 0.5 gives the time alone. A date style
    // affects numbers only, so the shared string "45000" and the text "soon" pass through
    // unchanged.
    EXPECT_EQ(firstRow(book),
              (QStringList{QStringLiteral("2023-03-15 00:00:00"), QStringLiteral("2023-03-15 00:00:00"),
                           QStringLiteral("45000"), QStringLiteral("45000"), QStringLiteral("2023-03-15 18:00:00"),
                           QStringLiteral("45000"), QStringLiteral("45000"), QStringLiteral("45000"),
                           QStringLiteral("45000"), QStringLiteral("12:00:00"), QStringLiteral("45000"),
                           QStringLiteral("soon"), QStringLiteral("45000")}));

    // The 1904 system starts 1462 days later, so 43538 here is the same day as 45000 above (43538
    // + 1462 = 45000).
    const Grid grid1904 = onlyGrid(XlsxBuilder().date1904().styles({0, 14}).sheetXml(
        QStringLiteral("<row><c s=\"1\"><v>43538</v></c><c s=\"1\"><v>0.5</v></c></row>")));
    EXPECT_EQ(grid1904, (Grid{{QStringLiteral("2023-03-15 00:00:00"), QStringLiteral("1904-01-01 12:00:00")}}));
}

TEST(XlsxReader, DateSystemFromTheFirstWorkbookProperties)
{
    const QString sheets = QStringLiteral("<sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
    const QString cell = QStringLiteral("<row><c s=\"1\"><v>43538</v></c></row>");
    // The same serial number is read in each case, and the two possible results lie 1462 days
    // apart. Only the first case switches to 1904. A second workbookPr can't override the first,
    // "yes" is not accepted as true, and an element of a foreign namespace is ignored.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"<workbookPr date1904=\"true\"/>", u"2023-03-15 00:00:00"},
        {u"<workbookPr date1904=\"0\"/><workbookPr date1904=\"1\"/>", u"2019-03-14 00:00:00"},
        {u"<workbookPr date1904=\"yes\"/>", u"2019-03-14 00:00:00"},
        {u"<x:workbookPr xmlns:x=\"u\" date1904=\"1\"/>", u"2019-03-14 00:00:00"},
    };
    for (const auto &[properties, expected] : cases) {
        const XlsxBuilder book = XlsxBuilder().styles({0, 14}).sheetXml(cell).part(
            QStringLiteral("xl/workbook.xml"), workbook(QString::fromUtf16(properties) + sheets));
        // The properties are printed on failure because all cases share this one check.
        EXPECT_EQ(firstRow(book), QStringList{QString::fromUtf16(expected)})
            << QString::fromUtf16(properties).toStdString();
    }
}

TEST(XlsxReader, WorksheetsInWorkbookOrderThroughTheRelationships)
{
    // Sheets are listed in an order that differs from both their ids and their file names, so a
    // reader going by either would fail. The id attribute of "absolute" sits in a foreign
    // namespace and still resolves, and its target starts with a slash, so it counts from the root
    // of the package rather than from xl/.
    const XlsxBuilder book =
        XlsxBuilder()
            .part(QStringLiteral("xl/workbook.xml"),
                  workbook(QStringLiteral("<sheets>"
                                          "<sheet name=\"second\" r:id=\"rId2\"/>"
                                          "<sheet name=\"unresolved\" r:id=\"rId9\"/>"
                                          "<sheet name=\"no id\"/>"
                                          "<sheet name=\"absolute\" other:id=\"rId3\" xmlns:other=\"u\"/>"
                                          "<sheet name=\"missing member\" r:id=\"rId4\"/>"
                                          "<sheet name=\"first\" r:id=\"rId1\"/>"
                                          "</sheets>")))
            .part(QStringLiteral("xl/_rels/workbook.xml.rels"),
                  relationships({{QStringLiteral("rId1"), QStringLiteral("worksheets/sheet1.xml")},
                                 {QStringLiteral("rId2"), QStringLiteral("worksheets/sheet2.xml")},
                                 {QStringLiteral("rId3"), QStringLiteral("/xl/data/orders.xml")},
                                 {QStringLiteral("rId4"), QStringLiteral("worksheets/gone.xml")}}))
            .part(QStringLiteral("xl/worksheets/sheet1.xml"),
                  worksheet(QStringLiteral("<row><c t=\"inlineStr\"><is><t>one</t></is></c></row>")))
            .part(QStringLiteral("xl/worksheets/sheet2.xml"),
                  worksheet(QStringLiteral("<row><c t=\"inlineStr\"><is><t>two</t></is></c></row>")))
            .part(QStringLiteral("xl/data/orders.xml"),
                  worksheet(QStringLiteral("<row><c t=\"inlineStr\"><is><t>three</t></is></c></row>")));
    // Entries without a usable relationship disappear, but one whose relationship names an absent
    // member keeps its place as an empty grid. Six sheet entries therefore give four grids.
    EXPECT_EQ(readXlsxGrids(book.build()),
              (QList<Grid>{{{QStringLiteral("two")}}, {{QStringLiteral("three")}}, Grid(), {{QStringLiteral("one")}}}));
    // The table comes from the first sheet in workbook order, not from sheet1.xml. Its single row
    // becomes the header.
    EXPECT_EQ(readXlsx(book.build()).columns, QStringList{QStringLiteral("two")});
}

TEST(XlsxReader, FallsBackToTheFirstWorksheetMemberWhenNoSheetResolves)
{
    const QByteArray sheet1 = worksheet(QStringLiteral("<row><c><v>1</v></c></row>"));
    // Each book holds the worksheet member but breaks the path to it at another point: no sheet
    // added through the builder, no relationships, no workbook part, and a sheet whose id rId7
    // matches no relationship.
    const QList<XlsxBuilder> books = {
        XlsxBuilder().part(QStringLiteral("xl/worksheets/sheet1.xml"), sheet1),
        XlsxBuilder()
            .part(QStringLiteral("xl/worksheets/sheet1.xml"), sheet1)
            .without(QStringLiteral("xl/_rels/workbook.xml.rels")),
        XlsxBuilder()
            .part(QStringLiteral("xl/worksheets/sheet1.xml"), sheet1)
            .without(QStringLiteral("xl/workbook.xml")),
        XlsxBuilder()
            .part(QStringLiteral("xl/worksheets/sheet1.xml"), sheet1)
            .part(QStringLiteral("xl/workbook.xml"),
                  workbook(QStringLiteral("<sheets><sheet name=\"a\" r:id=\"rId7\"/></sheets>"))),
    };
    for (const XlsxBuilder &book : books)
        EXPECT_EQ(readXlsxGrids(book.build()), QList<Grid>{{{QStringLiteral("1")}}});
}

TEST(XlsxReader, AWorkbookWithoutWorksheets)
{
    // The two entry points differ here: a list of grids can be empty, but a table needs a
    // worksheet, so readXlsx throws. FAIL is reached only if it returns normally.
    const QByteArray book = XlsxBuilder().build();
    EXPECT_TRUE(readXlsxGrids(book).isEmpty());
    try {
        readXlsx(book);
        FAIL() << "no error";
    } catch (const engine::FormatError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Το αρχείο Excel δεν έχει φύλλο."));
    }
}

TEST(XlsxReader, ElementsAreMatchedByTheirNamespaceNotTheirPrefix)
{
    // The spreadsheet namespace is bound to x, and o is a foreign one. In the second row the first
    // cell holds only a foreign value and stays empty, but it still takes column A. The foreign
    // o:c is no cell and takes no column, even though its value element is a proper one, so the
    // unprefixed cell with 4 lands in column B.
    const Grid grid = onlyGrid(XlsxBuilder().part(
        QStringLiteral("xl/worksheets/sheet1.xml"),
        QByteArrayLiteral("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                          " xmlns:o=\"urn:other\"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c></x:row>"
                          "<x:row><x:c><o:v>2</o:v></x:c><o:c><x:v>3</x:v></o:c><c><v>4</v></c></x:row>"
                          "</x:sheetData></x:worksheet>")));
    EXPECT_EQ(grid, (Grid{{QStringLiteral("1")}, {{}, QStringLiteral("4")}}));
}

TEST(XlsxReader, GridRowsAndColumnsWithAndWithoutReferences)
{
    // A cell without a usable reference goes to the column after the previous cell: "f" follows E3
    // into column F, and "12", having no letters, starts at column A. Only the letters of a
    // reference count, in either case, so B5 sits in row 6 and C1 in row 7 without moving them.
    const Grid grid = onlyGrid(XlsxBuilder().sheetXml(QStringLiteral(
        "<row r=\"2\"><c r=\"A2\"><v>a</v></c><c r=\"D2\"><v>d</v></c></row>"               // rows 1 and 2
        "<row><c><v>x</v></c><c><v>y</v></c><c r=\"E3\"><v>e</v></c><c><v>f</v></c></row>"  // no r: row 3
        "<row r=\"5\"/>"                                                       // row 4 skipped, row 5 empty
        "<row r=\"5\"><c r=\"B5\"><v>again</v></c></row>"                      // not forward: appended as row 6
        "<row r=\"x\"><c r=\"C1\"><v>1</v></c><c r=\"C1\"><v>2</v></c></row>"  // row 7, later cell wins
        "<row r=\"8\"><c r=\"12\"><v>no letters</v></c><c r=\"b8\"><v>lower</v></c></row>"
        "<row r=\"9\"><c r=\"A9\"><v></v></c></row>"
        "<row r=\"12\"/>")));
    // The grid ends at row 8, the last with text. Row 9 has only an empty value and row 12 has no
    // cells, so neither these nor the gap between them leave trailing rows.
    EXPECT_EQ(grid, (Grid{
                        {},
                        {QStringLiteral("a"), {}, {}, QStringLiteral("d")},
                        {QStringLiteral("x"), QStringLiteral("y"), {}, {}, QStringLiteral("e"), QStringLiteral("f")},
                        {},
                        {},
                        {{}, QStringLiteral("again")},
                        {{}, {}, QStringLiteral("2")},
                        {QStringLiteral("no letters"), QStringLiteral("lower")},
                    }));
}

TEST(XlsxReader, HeaderNamesAndRows)
{
    // The header is the first row with text, here row 4, because the only cell of row 2 is empty.
    // G7 lies beyond the last header cell and widens the table to seven columns.
    const engine::Sheet sheet =
        readXlsx(XlsxBuilder()
                     .sheetXml(QStringLiteral("<row r=\"2\"><c r=\"B2\"><v></v></c></row>"
                                              "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Κωδικός</t></is></c>"
                                              "<c r=\"C4\" t=\"inlineStr\"><is><t>Κωδικός</t></is></c>"
                                              "<c r=\"D4\" t=\"inlineStr\"><is><t>Κωδικός.1</t></is></c>"
                                              "<c r=\"E4\" t=\"inlineStr\"><is><t> Όνομα </t></is></c></row>"
                                              "<row r=\"5\"><c r=\"A5\"><v>1</v></c><c r=\"E5\"><v>2</v></c></row>"
                                              "<row r=\"7\"><c r=\"B7\" t=\"inlineStr\"><is><t> </t></is></c>"
                                              "<c r=\"G7\"><v>3</v></c></row>"
                                              "<row r=\"9\"/>"))
                     .build());
    // Names are settled from left to right. The repeat in C takes «Κωδικός.1» first, so the real
    // «Κωδικός.1» in D has to become «Κωδικός.1.1». Spaces around a name are kept.
    EXPECT_EQ(sheet.columns,
              (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("Unnamed: 1"), QStringLiteral("Κωδικός.1"),
                           QStringLiteral("Κωδικός.1.1"), QStringLiteral(" Όνομα "), QStringLiteral("Unnamed: 5"),
                           QStringLiteral("Unnamed: 6")}));
    // Rows 6 and 9 hold no text and are left out. Row 7 would count even without G7, as a single
    // space is text. Each row is filled up to the seven columns, so an index valid for the columns
    // is valid for the row.
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.rows[0], (QStringList{QStringLiteral("1"), {}, {}, {}, QStringLiteral("2"), {}, {}}));
    EXPECT_EQ(sheet.rows[1], (QStringList{{}, QStringLiteral(" "), {}, {}, {}, {}, QStringLiteral("3")}));
}

TEST(XlsxReader, RepeatedHeaderNamesTakeTheNextFreeSuffix)
{
    // A suffix already in use is skipped: in the second case the third "a" would be "a.2", which
    // the first column holds, so it becomes "a.3" and the next one "a.4". Names made up for empty
    // headers follow the same rule, which turns the empty second header into "Unnamed: 1.1".
    const QList<std::pair<QStringList, QStringList>> cases = {
        {{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a.1"), QStringLiteral("a")},
         {QStringLiteral("a"), QStringLiteral("a.1"), QStringLiteral("a.1.1"), QStringLiteral("a.2")}},
        {{QStringLiteral("a.2"), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a")},
         {QStringLiteral("a.2"), QStringLiteral("a"), QStringLiteral("a.1"), QStringLiteral("a.3"),
          QStringLiteral("a.4")}},
        {{QStringLiteral("Unnamed: 1"), {}, QStringLiteral("z")},
         {QStringLiteral("Unnamed: 1"), QStringLiteral("Unnamed: 1.1"), QStringLiteral("z")}},
    };
    for (const auto &[header, columns] : cases)
        EXPECT_EQ(readXlsx(testsupport::xlsxFromRows({header})).columns, columns) << header.join(u'|').toStdString();

    // A header of one name in every column of a worksheet stays quick to name.
    const QStringList wide(16384, QStringLiteral("x"));
    // The first "x" stays bare, so the last of 16384 is repeat number 16383. Trying suffixes from
    // 1 again for every repeat would take about 134 million lookups (16383 × 16382 / 2).
    const QStringList names = readXlsx(testsupport::xlsxFromRows({wide})).columns;
    ASSERT_EQ(names.size(), 16384);
    EXPECT_EQ(names.last(), QStringLiteral("x.16383"));
}

TEST(XlsxReader, AWorksheetWithoutTextHasNoColumns)
{
    // The worksheet exists but has no row that could serve as header. That is an empty table and
    // not an error, unlike a workbook with no worksheet.
    const engine::Sheet sheet = readXlsx(
        XlsxBuilder().sheetXml(QStringLiteral("<row r=\"3\"><c r=\"B3\"><v></v></c></row><row r=\"7\"/>")).build());
    EXPECT_TRUE(sheet.columns.isEmpty());
    EXPECT_TRUE(sheet.rows.isEmpty());
}

// An escape needs exactly four hex digits, in upper or lower case, so «_x41_» stays as written.
// Decoding makes one pass: «_x005F_» turns into an underscore, and the «x0041_» after it is not
// joined to it and decoded again. An empty shared-string value must not be taken for index 0,
// which would show "only" twice. Long whole numbers lose their leading zeros but keep the sign.
TEST(XlsxReader, WhatExcelOpensReadsAsExcelShowsIt)
{
    // Escapes decoded in shared, inline and formula strings; «_x005F_» keeps a literal one.
    EXPECT_EQ(firstRow(XlsxBuilder()
                           .sharedStrings({QStringLiteral("a_x000D_b"), QStringLiteral("_x005F_x0041_ _x41_")})
                           .sheetXml(QStringLiteral("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
                                                    "<c t=\"inlineStr\"><is><t>x_x0009_y</t></is></c>"
                                                    "<c t=\"str\"><v>_x00e9_</v></c></row>"))),
              (QStringList{QStringLiteral("a\rb"), QStringLiteral("_x0041_ _x41_"), QStringLiteral("x\ty"),
                           QStringLiteral("é")}));
    // A shared-string cell with an empty value is an empty cell.
    EXPECT_EQ(firstRow(XlsxBuilder()
                           .sharedStrings({QStringLiteral("only")})
                           .sheetXml(QStringLiteral("<row><c t=\"s\"><v/></c><c t=\"s\"><v>0</v></c></row>"))),
              (QStringList{QString(), QStringLiteral("only")}));
    // Whole numbers past 64 bits keep their digits.
    EXPECT_EQ(firstRow(XlsxBuilder().sheetXml(QStringLiteral(
                  "<row><c><v>123456789012345678901234</v></c><c><v>-0099999999999999999999</v></c></row>"))),
              (QStringList{QStringLiteral("123456789012345678901234"), QStringLiteral("-99999999999999999999")}));
}

TEST(XlsxReader, PartNamesIgnoreCaseAndTakeBackslashes)
{
    const QByteArray sheet =
        QByteArrayLiteral("<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>");
    const QByteArray strings = QByteArrayLiteral("<sst><si><t>found</t></si></sst>");
    // The archive has no workbook part, so the worksheet is found by its member name alone,
    // despite backslashes and capitals. The text "found" appears only if the shared strings are
    // matched too; their name differs in case.
    const QByteArray book = testsupport::zipArchive(
        {{QStringLiteral("XL\\Worksheets\\Sheet1.xml"), sheet}, {QStringLiteral("xl/SharedStrings.XML"), strings}});
    EXPECT_EQ(readXlsxGrids(book), (QList<Grid>{{{QStringLiteral("found")}}}));
}

TEST(XlsxReader, PartsInUtf16)
{
    const QString sheet = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>Ωραία"
        "</t></is></c></row></sheetData></worksheet>");
    for (const QStringConverter::Encoding encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        // The XML declaration says UTF-16 without a byte order, so the byte order mark has to tell
        // the two apart. The encoder writes it only at the start of its output, so each encoding
        // gets a new encoder.
        QStringEncoder encode(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encode(sheet);
        EXPECT_EQ(onlyGrid(XlsxBuilder().part(QStringLiteral("xl/worksheets/sheet1.xml"), bytes)),
                  (Grid{{QStringLiteral("Ωραία")}}));
    }
}

TEST(XlsxReader, APasswordProtectedWorkbookSaysSo)
{
    // The start of a compound file and the name of its encryption stream.
    QByteArray encrypted = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(500, '\0');
    // The name is stored as UTF-16 with the low byte first: 14 letters take 28 bytes. The length
    // is given explicitly because the constructor would otherwise stop at the first zero byte. The
    // name begins at byte 508, well past the signature, so it has to be searched for.
    encrypted += QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28) + QByteArray(100, '\0');
    // The same signature without that name: a compound file alone is not proof of encryption and
    // gets the general message.
    const QByteArray oldWorkbook = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\0');
    // Returns the message of the error, or an empty string when the read doesn't throw, so a
    // missing error shows up as a mismatch below.
    const auto failure = [](const QByteArray &bytes) {
        try {
            readXlsx(bytes);
        } catch (const engine::FormatError &error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(encrypted), engine::xlsxFaultMessage(engine::XlsxFault::Encrypted));
    EXPECT_EQ(failure(oldWorkbook), engine::xlsxFaultMessage(engine::XlsxFault::NotWorkbook));
}
