// The streaming worksheet reader against the token reader it replaced: the same
// cells, or the same failure, for every kind of sheet the tests know.
#include "engine/format_error.h"
#include "engine/xlsx_reader.h"

#include "tests/support/order_generator.h"
#include "tests/support/qt_printers.h"
#include "tests/support/reference_grid.h"
#include "tests/support/xlsx_builder.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <variant>

using engine::Grid;
using testsupport::XlsxBuilder;

namespace {

using Outcome = std::variant<QList<Grid>, QString>;  // the grids, else the failure's message

// Folds a read into one comparable value: the grids it returns or the message of the FormatError
// it throws. Other exceptions are not caught here, so they fail the test instead of counting as a
// refusal both readers share.
template <typename Read>
Outcome outcomeOf(Read read)
{
    try {
        return read();
    } catch (const engine::FormatError &error) {
        return error.message();
    }
}

// Both readers get the same bytes, and the variants are equal only if they hold the same
// alternative with an equal value: a refusal matches nothing but a refusal with the same message.
// Two equal refusals pass, so a caller that needs real cells has to check the returned outcome
// too.
Outcome expectSameAsReference(const QByteArray &bytes, const std::string &what)
{
    const Outcome streamed = outcomeOf([&] { return engine::readXlsxGrids(bytes); });
    const Outcome reference = outcomeOf([&] { return testsupport::referenceReadXlsxGrids(bytes); });
    EXPECT_TRUE(streamed == reference) << what;
    return streamed;
}

QByteArray utf16Sheet(const QString &sheetData)
{
    // The declaration says UTF-16 without a byte order, so the mark written first is what tells a
    // parser that the low byte comes first.
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet "
                                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>")
                   + sheetData + QStringLiteral("</sheetData></worksheet>"));
}

// A sheet larger than the pieces it is unpacked in, of texts without ASCII
// bytes that mix broken sequences and U+FEFF with whole characters, so that the
// pieces end inside them; the padding moves where.
QByteArray sheetCutInPieces(int padding)
{
    // Sixteen bytes. The last one opens a two-byte sequence that is never completed: another \xce
    // follows it when the text repeats, and '<' follows it at the end of the cell.
    const QByteArray text = "\xce\xa9\xe2\x82\xac\xff\xf0\x9f\x8d\xb7\xe2\x82\xef\xbb\xbf\xce";
    // The spaces stand between elements, outside every cell, so they shift the bytes after them
    // without changing a value.
    QByteArray part = "<worksheet><sheetData>" + QByteArray(padding, ' ');
    // A row's markup takes 48 bytes and its text 16 to 144 in steps of 16. Row lengths are thus
    // multiples of 16, and cuts at multiples of 16 would meet the same offset in the text's
    // pattern in row after row. Only the padding changes that offset.
    for (int row = 0; row < 3000; ++row)
        part += "<row><c t=\"inlineStr\"><is><t>" + text.repeated(1 + row % 9) + "</t></is></c></row>";
    return part + "</sheetData></worksheet>";
}

}  // namespace

TEST(XlsxReference, SheetsReadAsTheTokenReaderReadThem)
{
    // Among the cases are row numbers that go backwards, rows and cells nested in cells, row
    // 1048577 and column XFE, each one past the format's last, and XFD, the last column itself. A
    // repeated attribute and a control character make the XML ill-formed. The control character
    // needs an ordinary literal, as a raw one would keep \x01 as four characters.
    const char *const sheets[] = {
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Κωδικός</t></is></c><c r="C1"><v>12.50</v></c></row>)",
        R"(<row r="3"><c t="inlineStr"><is><t xml:space="preserve"> a </t><r><t>b</t></r><rPh><t>x</t></rPh></is></c></row>)",
        R"(<row><c t="str"><v>&#922;&amp;&lt;_x000D__x005F_x0041_</v></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c></row>)",
        R"(<row><c t="d"><v>2024-02-29T10:00:00</v></c><c><v>1E+22</v></c><c><v>123456789012345678901234</v></c></row>)",
        R"(<row><c t="str"><v><![CDATA[<b> & ]]></v></c><c t="s"><v/></c><c r="XFD1"><v>1</v></c></row>)",
        R"(<row r="5"><c><v>1</v></c></row><row r="2"><c><v>2</v></c></row><row><c><v>3</v></c></row>)",
        R"(<row><c><v>1</v></c><row><c><v>2</v><c><v>x</v></c></c></row><c><v>3<row><c><v>4</v></c></row>5</v></c></row>)",
        R"(<row><c r="B1"><v>1</v><v>2</v></c><c r="A1"><is><t>late</t></is></c><c r="1"><v>q</v></c></row>)",
        R"(<row r="1048577"><c><v>1</v></c></row>)",
        R"(<row><c r="XFE1"><v>1</v></c></row>)",
        R"(<row><c t="s"><v>7</v></c></row>)",
        R"(<row r="1" r="2"/>)",
        "<row><c><v>\x01</v></c></row>",
        R"(<row><c t="str"><v>&#xFEFF;a</v></c><c t="inlineStr"><is><t>&#xFEFF;b&#xFEFF;</t></is></c><c t="str"><v>&#x1F37A;ß</v></c></row>)",
        R"(<row r="&#xFEFF;3"><c t="inlineStr" s="&#xFEFF;1"><is><r><t>a</t></r><r><t>&#xFEFF;b</t></r></is></c></row>)",
    };
    // A fragment may be refused here, as long as both readers give the same message. The fragment
    // is its own label, so a failure prints the XML.
    for (const char *sheet : sheets)
        expectSameAsReference(XlsxBuilder().sheetXml(QString::fromUtf8(sheet)).build(), sheet);

    // The second cell has the local names of a real one but belongs to another namespace, so the
    // readers must agree on whether the namespace counts.
    const QString prefixed = QStringLiteral(
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:t>a</x:t></x:is></x:c><y:c xmlns:y=\"urn:other\"><y:v>1</y:v></y:c>"
        "</x:row></x:sheetData></x:worksheet>");
    // Cases that put a part at this path supply it as bytes: UTF-16, invalid UTF-8 and a
    // misleading encoding declaration could not be expressed through the QString given to
    // sheetXml.
    const QString sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    // The cells ask for string 1 before string 0, so a reader that handed the strings out in order
    // of use would swap them.
    const QByteArray shared = XlsxBuilder()
                                  .sharedStrings({QStringLiteral("Ένα"), QStringLiteral("two")})
                                  .sheetXml(QStringLiteral("<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c></row>"))
                                  .build();
    // Four items stand at the top level and a fifth is nested in the second. Which text the
    // indexes 1 to 4 find depends on whether the nested item takes a number of its own.
    const QByteArray richShared =
        XlsxBuilder()
            .sharedStringsXml(QStringLiteral(
                "<si><r><t>Κ</t></r><r><t xml:space=\"preserve\"> &#922;_x000D_&amp;</t></r><rPh><t>ph</t></rPh></si>"
                "<si><si><t>in</t></si><t>out</t></si><si/><si><t><![CDATA[<c>]]></t></si>"))
            .sheetXml(QStringLiteral("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c>"
                                     "<c t=\"s\"><v>3</v></c><c t=\"s\"><v>4</v></c></row>"))
            .build();
    // The s attribute counts from zero, so the cells take the second and third style. The last
    // cell has a value that is no number under a style used for one.
    const QByteArray dates = XlsxBuilder()
                                 .styles({0, 14, 22})
                                 .sheetXml(QStringLiteral("<row><c s=\"1\"><v>45000</v></c><c s=\"2\"><v>0.5</v></c>"
                                                          "<c s=\"2\"><v>x</v></c></row>"))
                                 .build();
    // In ISO-8859-1 each byte is a character of its own, so the sequences broken as UTF-8 are not
    // broken for a reader that follows that declaration.
    const struct {
        const char *what;
        QByteArray bytes;
    } workbooks[] = {
        {"a prefixed main namespace",
         XlsxBuilder().sheet({{QStringLiteral("a")}}).part(sheetName, prefixed.toUtf8()).build()},
        {"a part in UTF-16",
         XlsxBuilder()
             .sheet({{QStringLiteral("a")}})
             .part(sheetName, utf16Sheet(QStringLiteral("<row><c t=\"inlineStr\"><is><t>Ωμέγα</t></is></c></row>")))
             .build()},
        {"invalid UTF-8",
         XlsxBuilder()
             .sheet({{QStringLiteral("a")}})
             .part(sheetName,
                   "<worksheet><sheetData><row><c t=\"str\"><v>a\xff\xfe b</v></c></row></sheetData></worksheet>")
             .build()},
        {"a large part declared in another encoding",
         XlsxBuilder()
             .sheet({{QStringLiteral("a")}})
             .part(sheetName, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + sheetCutInPieces(0))
             .build()},
        {"shared strings", shared},
        {"shared strings with runs, phonetic runs and nesting", richShared},
        {"date styles", dates},
        {"a generated catalog", testsupport::xlsxFromRows([] {
             QList<QStringList> rows{
                 {QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Barcode")}};
             for (const auto &item : testsupport::generateCatalog(2000))
                 rows.append({item.code, item.name, item.barcode});
             return rows;
         }())},
    };
    // Each of these reads, so that the cells themselves are compared.
    for (const auto &workbook : workbooks) {
        const Outcome outcome = expectSameAsReference(workbook.bytes, workbook.what);
        EXPECT_TRUE(std::holds_alternative<QList<Grid>>(outcome)) << workbook.what;
    }
    // Four shifts of one byte, as many as the longest UTF-8 sequence has bytes.
    for (int padding = 0; padding < 4; ++padding) {
        const std::string what = "invalid UTF-8 cut where it is unpacked, padded by " + std::to_string(padding);
        const Outcome outcome = expectSameAsReference(
            XlsxBuilder().sheet({{QStringLiteral("a")}}).part(sheetName, sheetCutInPieces(padding)).build(), what);
        // Must stop the test, because std::get throws when the outcome holds a message.
        ASSERT_TRUE(std::holds_alternative<QList<Grid>>(outcome)) << what;
        // Agreement alone would not show rows that both readers lose; the count does. value(0)
        // gives an empty grid if there is no sheet, which fails here without an out-of-range
        // access.
        EXPECT_EQ(std::get<QList<Grid>>(outcome).value(0).size(), 3000) << what;
    }
}

TEST(XlsxReference, FixtureWorkbooksReadAsTheTokenReaderReadThem)
{
    // If the variable is unset the path starts at /tests, no files are likely to be found there,
    // and the size check below fails instead of the loop passing on nothing.
    const QDir folder(qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/xlsx"));
    QStringList files = folder.entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    // The folder prefix stays in the name, so folder.filePath() finds both kinds. No extension is
    // asked for here, unlike above.
    for (const QString &name : QDir(folder.filePath(QStringLiteral("fuzz"))).entryList(QDir::Files))
        files.append(QStringLiteral("fuzz/") + name);
    ASSERT_GE(files.size(), 8);
    for (const QString &name : files) {
        // Control characters inside a tag, which the token reader let pass.
        if (name == u"fuzz/shared-string-missing.xlsx")
            continue;
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // The outcome is dropped on purpose: a damaged workbook may be refused, provided both
        // readers refuse it alike.
        expectSameAsReference(file.readAll(), name.toStdString());
    }
}
