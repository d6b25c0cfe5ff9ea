/*
 * Checks how a table that arrives as CSV or as a workbook becomes lines of text with " | " between
 * the cells. The first tests look at csvRows alone, which guesses the separator and splits text
 * into rows. The others send bytes through tableLines, where the extension selects the reader, the
 * text encoding is recognised, blank rows disappear and the cells are joined. Rows of the
 * program's own order sheet take a further step, also reachable as brevantoRows, that shortens
 * them to code, quantity and unit.
 */
#include "mail/csv_table.h"
#include "mail/csv_table_p.h"

#include "engine/format_error.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using mail::csvRows;
using mail::tableLines;

namespace {

// Gives a braced list a type, which EXPECT_EQ could not deduce by itself.
QList<QStringList> rows(std::initializer_list<QStringList> list)
{
    return QList<QStringList>(list);
}

}  // namespace

// The number of fields reveals which separator won: "a,b;c,d" has two fields when split at the
// semicolon and three at the comma. What counts is how steadily a character occurs from line to
// line, not how often.
TEST(CsvReader, SeparatorFromTheFirstLines)
{
    // Commas 2, 2, 3 and semicolons 1, 1, 1: the semicolon scores 3 against 2.
    EXPECT_EQ(csvRows(QStringLiteral("a,b;c,d\ne,f;g,h\ni,j;k,l,m\n")).first().size(), 2);
    // Equal scores keep the earlier candidate.
    EXPECT_EQ(csvRows(QStringLiteral("a;b\tc\n")).first(), (QStringList{QStringLiteral("a"), QStringLiteral("b\tc")}));
    // A first line without any candidate keeps the comma; blank lines are not sampled.
    EXPECT_EQ(csvRows(QStringLiteral("\n  \nab\nc;d\n")).last(), QStringList{QStringLiteral("c;d")});
    EXPECT_EQ(csvRows(QStringLiteral("a|b\n")).first(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(CsvReader, QuotesAndLineBreaks)
{
    // One text with all three line endings: \r\n and a lone \r end a row, while the \n inside
    // quotes stays in its field. A doubled quote stands for one quote.
    EXPECT_EQ(csvRows(QStringLiteral("\"a;b\";c\r\n\"x\"\"y\";\"two\nlines\"\rz;w")),
              rows({{QStringLiteral("a;b"), QStringLiteral("c")},
                    {QStringLiteral("x\"y"), QStringLiteral("two\nlines")},
                    {QStringLiteral("z"), QStringLiteral("w")}}));
    // A quote inside an unquoted field opens a quoted stretch.
    EXPECT_EQ(csvRows(QStringLiteral("ab\"c,d\",e")), rows({{QStringLiteral("abc,d"), QStringLiteral("e")}}));
    // The empty second line is a row with one empty field, but the line break at the very end adds
    // no third row.
    EXPECT_EQ(csvRows(QStringLiteral("a,b\n\n")), rows({{QStringLiteral("a"), QStringLiteral("b")}, {QString()}}));
    // A separator at the end of the text still opens a last, empty field.
    EXPECT_EQ(csvRows(QStringLiteral("a,")), rows({{QStringLiteral("a"), QString()}}));
}

TEST(TableLines, GridRuleKeepsInnerEmptyCells)
{
    // Empty cells are cut from the end of a row only, so "7,,x,," becomes three cells and x keeps
    // its column. The second row has nothing but blanks and vanishes.
    EXPECT_EQ(tableLines(QByteArrayLiteral("7,,x,,\n , ,\n1,2,3,4,5\n"), QStringLiteral(".csv")),
              (QStringList{QStringLiteral("7 |  | x"), QStringLiteral("1 | 2 | 3 | 4 | 5")}));
    EXPECT_EQ(tableLines(QByteArrayLiteral(",a\n"), QStringLiteral(".csv")), QStringList{QStringLiteral(" | a")});
}

TEST(TableLines, CsvInWindows1253WithAByteOrderMark)
{
    QStringEncoder greek("windows-1253");
    // The mark has to be dropped; otherwise it would stick to the first heading and "Κωδικός"
    // would no longer compare equal.
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + QStringLiteral("Κωδικός;Ποσότητα\r\nA1;3\r\n").toUtf8();
    EXPECT_EQ(tableLines(utf8, QStringLiteral(".csv")),
              (QStringList{QStringLiteral("Κωδικός | Ποσότητα"), QStringLiteral("A1 | 3")}));
    // These bytes carry no mark and are not valid UTF-8, so they have to be read in the Greek code
    // page.
    EXPECT_EQ(tableLines(QByteArray(greek.encode(QStringLiteral("Χυμός,4"))), QStringLiteral(".csv")),
              QStringList{QStringLiteral("Χυμός | 4")});
}

TEST(TableLines, OurOwnOrderWorkbookReadsBack)
{
    const QByteArray book =
        testsupport::XlsxBuilder()
            .sheet({{QStringLiteral("Παραγγελία")},
                    {QStringLiteral("Κωδικός"), QStringLiteral("Όνομα"), QStringLiteral("Τεμάχια"),
                     QStringLiteral("Κιβώτια")},
                    {QStringLiteral("A1"), QStringLiteral("Νερό"), QStringLiteral("24"), QStringLiteral("1")},
                    {QStringLiteral("A2"), QStringLiteral("Χυμός"), {}, QStringLiteral("3")},
                    {{}, QStringLiteral("Σύνολο"), QStringLiteral("24"), QStringLiteral("4")}})
            .sheet({{QStringLiteral("A3"), QStringLiteral("x"), QStringLiteral("5"), {}}})
            .build();
    // The title before the header stays, and the header itself disappears. A1 has both quantities
    // and the pieces win; A2 has no pieces, so its boxes are used. The total has no code and
    // remains an ordinary row, and so does the row of the second sheet, which has no header.
    EXPECT_EQ(tableLines(book, QStringLiteral(".xlsx")),
              (QStringList{QStringLiteral("Παραγγελία"), QStringLiteral("A1 24 τεμ"), QStringLiteral("A2 3 κιβ"),
                           QStringLiteral(" | Σύνολο | 24 | 4"), QStringLiteral("A3 | x | 5")}));
    EXPECT_EQ(mail::brevantoRows({QStringLiteral("A1 | b | c | d")}), QStringList{QStringLiteral("A1 | b | c | d")})
        << "lines before the header stay";
}

TEST(TableLines, OldAndBrokenWorkbooksFailWithTheirMessage)
{
    // Caught by hand because EXPECT_THROW checks only the type, and the wording matters here: it
    // is shown to the clerk in the attachment's note. FAIL() ends the test if nothing is thrown.
    try {
        tableLines(QByteArrayLiteral("\xD0\xCF\x11\xE0"), QStringLiteral(".xls"));
        FAIL();
    } catch (const engine::FormatError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("παλιό αρχείο .xls: ζητήστε το ως .xlsx"));
    }
    EXPECT_THROW(tableLines(QByteArrayLiteral("not a zip"), QStringLiteral(".xlsm")), engine::FormatError);
}
