// Workbooks arrive as attachments: whatever their bytes, reading one ends with
// a result or a FormatError, within bounded time and memory.
#include "engine/format_error.h"
#include "engine/xlsx_archive_p.h"
#include "engine/xlsx_book_p.h"
#include "engine/xlsx_errors_p.h"
#include "engine/xlsx_grid_p.h"
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"
#include "tests/support/xlsx_builder.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

using engine::Grid;
using engine::readXlsx;
using engine::readXlsxGrids;
using engine::XlsxFault;
using testsupport::XlsxBuilder;

namespace {

// Limits small enough that the files beyond them are built in milliseconds.
const engine::XlsxLimits small{.members = 40, .unpackedBytes = 256 * 1024, .cells = 100'000};

// The message of the FormatError that reading every worksheet raises, else the
// empty text.
QString gridsFailure(const QByteArray &bytes, const engine::XlsxLimits &limits = {})
{
    // Only FormatError is caught. Any other exception leaves the function and fails the test, so
    // it cannot pass for an orderly refusal.
    try {
        readXlsxGrids(bytes, limits);
    } catch (const engine::FormatError &error) {
        return error.message();
    }
    return {};
}

// The counterpart for readXlsx, which can succeed where reading every worksheet fails: it is not
// stopped by a fault in a later worksheet, but it has to fit the sheet into a table as wide as its
// header.
QString sheetFailure(const QByteArray &bytes, const engine::XlsxLimits &limits = {})
{
    try {
        readXlsx(bytes, limits);
    } catch (const engine::FormatError &error) {
        return error.message();
    }
    return {};
}

// The tests tell faults apart by their text, so two faults with the same message would look alike
// here.
QString message(XlsxFault fault)
{
    return engine::xlsxFaultMessage(fault);
}

// The argument is the content of the sheetData element, and the builder supplies the rest of the
// workbook.
QByteArray sheetOf(const QString &sheetData)
{
    return XlsxBuilder().sheetXml(sheetData).build();
}

// A ZIP whose one member claims in both of its headers to unpack to `size` bytes.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // This signature marks the record that ends a ZIP archive. It holds the number of entries at
    // offset 10 and the position of the central directory at offset 16.
    const qsizetype end = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    // ZIP numbers are little-endian on every machine. Both lambdas ask for constData anew on each
    // call, because the first zip.data() below may detach the array and move its bytes.
    const auto word = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const auto half = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    qsizetype central = word(end + 16);
    for (quint16 entry = 0; entry < half(end + 10); ++entry) {
        qToLittleEndian(size, zip.data() + central + 24);
        // The central entry stores at offset 42 where the member's local header starts, and that
        // header repeats the size at offset 22. Changing just one of the two would leave headers
        // that disagree with each other.
        qToLittleEndian(size, zip.data() + word(central + 42) + 22);
        // An entry has 46 fixed bytes followed by name, extra field and comment. With a 20-byte
        // name and nothing else, the next entry starts 66 bytes on.
        central += 46 + half(central + 28) + half(central + 30) + half(central + 32);
    }
    return zip;
}

}  // namespace

TEST(XlsxHostile, BytesThatAreNoZipArchive)
{
    const QByteArray workbook = testsupport::xlsxFromRows({{QStringLiteral("a")}});
    // The first half of a real workbook still begins like a ZIP, but the directory at its end is
    // cut off.
    for (const QByteArray &bytes :
         {QByteArray(), QByteArrayLiteral("Κωδικός;Όνομα\n1;Ούζο\n"), QByteArrayLiteral("%PDF-1.7\n"),
          workbook.left(workbook.size() / 2), QByteArray(64, '\0')}) {
        EXPECT_EQ(gridsFailure(bytes), message(XlsxFault::NotWorkbook)) << bytes.left(16).toHex().toStdString();
        EXPECT_EQ(sheetFailure(bytes), message(XlsxFault::NotWorkbook));
    }
}

TEST(XlsxHostile, PartsThatAreNotWellFormedXml)
{
    // Each entry breaks XML in a different way: crossed tags, a missing end, a second root, no
    // content at all, a repeated attribute, an undeclared entity, a control character. In the last
    // one each entity repeats the one before it, so a few hundred bytes would expand to millions
    // of characters.
    const QList<std::pair<QString, QByteArray>> cases = {
        {QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>a</si></sst>"},
        {QStringLiteral("xl/styles.xml"), "<styleSheet><cellXfs>"},
        {QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook><extra/>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), ""},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet><sheetData><row r=\"1\" r=\"2\"/></sheetData></worksheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet>&undeclared;</worksheet>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet>\x01</worksheet>"},
        // Entity expansion stops at the parser's limit.
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
         "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
         "<worksheet><sheetData><row><c t=\"str\"><v>&e;&e;&e;&e;&e;&e;&e;&e;</v></c></row></sheetData></worksheet>"},
    };
    for (const auto &[name, content] : cases) {
        // The workbook is complete apart from the one part that is put in, so the fault can come
        // from nowhere else.
        const QByteArray bytes = XlsxBuilder().sheet({{QStringLiteral("a")}}).part(name, content).build();
        EXPECT_EQ(gridsFailure(bytes), message(XlsxFault::BadXml))
            << name.toStdString() << ' ' << content.toStdString();
    }
}

TEST(XlsxHostile, InvalidUtf8IsReplacedNotReported)
{
    // The bytes FF and FE cannot occur in UTF-8, and each becomes one U+FFFD. The escape \xfe ends
    // at the z because z is no hex digit; a letter from a to f in its place would be taken into
    // the number.
    const QByteArray bytes = XlsxBuilder()
                                 .part(QStringLiteral("xl/worksheets/sheet1.xml"),
                                       "<worksheet><sheetData><row><c "
                                       "t=\"inlineStr\"><is><t>O\xff\xfezo</t></is></c></row></sheetData></worksheet>")
                                 .build();
    EXPECT_EQ(readXlsxGrids(bytes), QList<Grid>{{{QStringLiteral("O\uFFFD\uFFFDzo")}}});
}

TEST(XlsxHostile, AMemberThatDoesNotUnpack)
{
    // Stored members are not compressed, so the text can be found and changed in the file's bytes.
    // The changed letter no longer fits the checksum recorded for the member.
    QByteArray bytes = XlsxBuilder().sheet({{QStringLiteral("checksummed")}}).stored().build();
    const qsizetype at = bytes.indexOf("checksummed");
    // indexOf returns -1 when the text is absent, and writing at that index would be out of range.
    ASSERT_GE(at, 0);
    bytes[at] = 'C';
    EXPECT_EQ(gridsFailure(bytes), message(XlsxFault::UnreadableMember));
}

TEST(XlsxHostile, SharedStringCellsMustNameAnEntry)
{
    // With a single entry, 0 is the one valid index. The values lie just past it, below it, are
    // not written as plain digits, or exceed 64 bits.
    for (const char16_t *value : {u"1", u"-1", u"0.0", u"x", u" 0", u"99999999999999999999"}) {
        const QByteArray bytes = XlsxBuilder()
                                     .sharedStrings({QStringLiteral("only")})
                                     .sheetXml(QStringLiteral("<row><c t=\"s\"><v>") + QString::fromUtf16(value)
                                               + QStringLiteral("</v></c></row>"))
                                     .build();
        EXPECT_EQ(gridsFailure(bytes), message(XlsxFault::MissingString)) << QString::fromUtf16(value).toStdString();
    }
    // Without any shared strings even index 0 names nothing.
    EXPECT_EQ(gridsFailure(sheetOf(QStringLiteral("<row><c t=\"s\"><v>0</v></c></row>"))),
              message(XlsxFault::MissingString));
}

TEST(XlsxHostile, RowsAndColumnsBeyondTheLimitsOfAWorksheet)
{
    // A row or cell without a reference takes the place after the previous one, so one that
    // follows row 1048576 or column XFD falls outside. Row 3 after the last row is refused too, as
    // rows cannot go back. The long run of letters checks that the column number does not wrap
    // round into the valid range.
    for (const char16_t *sheetData : {
             u"<row r=\"1048577\"/>",
             u"<row r=\"9223372036854775807\"><c><v>1</v></c></row>",
             u"<row r=\"1048576\"/><row/>",
             u"<row r=\"1048576\"/><row r=\"3\"/>",
             u"<row><c r=\"XFE1\"><v>1</v></c></row>",
             u"<row><c r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1\"/></row>",
             u"<row><c r=\"XFD1\"/><c/></row>",
         }) {
        EXPECT_EQ(gridsFailure(sheetOf(QString::fromUtf16(sheetData))), message(XlsxFault::OutsideSheet))
            << QString::fromUtf16(sheetData).toStdString();
    }
    QString cells;
    // The loop includes the limit itself, which makes one cell more than a row may have.
    for (int i = 0; i <= engine::kXlsxMaxColumns; ++i)
        cells += QStringLiteral("<c/>");
    EXPECT_EQ(gridsFailure(sheetOf(QStringLiteral("<row>") + cells + QStringLiteral("</row>"))),
              message(XlsxFault::OutsideSheet));

    // The last row and column themselves are in; a row number past 64 bits is no number.
    const QList<Grid> grids =
        readXlsxGrids(sheetOf(QStringLiteral("<row r=\"99999999999999999999\"><c><v>first</v></c></row>"
                                             "<row r=\"1048576\"><c r=\"XFD1048576\"><v>last</v></c></row>")));
    ASSERT_EQ(grids.size(), 1);
    // The row with the unreadable number is placed as if it had none, at the top. The other one
    // sits at 1048576, so the grid is filled up to its full height between them.
    ASSERT_EQ(grids[0].size(), engine::kXlsxMaxRows);
    EXPECT_EQ(grids[0].first(), QStringList{QStringLiteral("first")});
    EXPECT_EQ(grids[0].last().size(), engine::kXlsxMaxColumns);
    EXPECT_EQ(grids[0].last().last(), QStringLiteral("last"));
}

TEST(XlsxHostile, TooManyMembers)
{
    QList<testsupport::ZipMember> members = XlsxBuilder().sheet({{QStringLiteral("a")}}).members();
    // Pads the archive to exactly the 40 members allowed, which must still be read. The member
    // added afterwards makes 41 and is refused.
    while (members.size() < small.members)
        members.append({QStringLiteral("xl/media/pad%1.bin").arg(members.size()), {}});
    EXPECT_EQ(gridsFailure(testsupport::zipArchive(members), small), QString());
    members.append({QStringLiteral("xl/media/one-more.bin"), {}});
    EXPECT_EQ(gridsFailure(testsupport::zipArchive(members), small), message(XlsxFault::TooLarge));
}

TEST(XlsxHostile, UnpackedSizeIsCappedForTheWholeRead)
{
    // One byte over the cap, and all blanks so that it compresses to almost nothing.
    const QByteArray huge(small.unpackedBytes + 1, ' ');
    const QByteArray bomb =
        XlsxBuilder().sheet({{QStringLiteral("a")}}).part(QStringLiteral("xl/sharedStrings.xml"), huge).build();
    // Makes sure that the file itself is tiny, so that the refusal below can come only from the
    // unpacked size.
    ASSERT_LT(bomb.size(), small.unpackedBytes / 100);
    EXPECT_EQ(gridsFailure(bomb, small), message(XlsxFault::TooLarge));

    // Headers that claim a small member do not let it unpack further.
    const QByteArray lying =
        withDeclaredSize(testsupport::zipArchive({{QStringLiteral("xl/sharedStrings.xml"), huge}}), 100);
    // Either answer will do: the reader may run into the cap while unpacking, or notice first that
    // the data does not agree with the 100 bytes claimed.
    EXPECT_TRUE(gridsFailure(lying, small) == message(XlsxFault::TooLarge)
                || gridsFailure(lying, small) == message(XlsxFault::UnreadableMember))
        << gridsFailure(lying, small).toStdString();

    // Each member within the cap, together beyond it: the same worksheet read again and again.
    const QByteArray half = "<worksheet>" + QByteArray(small.unpackedBytes / 3, ' ') + "</worksheet>";
    QString sheets;
    QString targets;
    // Four sheets with relationships of their own, rId1 to rId4, all lead to the same sheet1.xml.
    for (int i = 1; i <= 4; ++i) {
        sheets += QStringLiteral("<sheet name=\"s%1\" sheetId=\"%1\" r:id=\"rId%1\"/>").arg(i);
        targets +=
            QStringLiteral("<Relationship Id=\"rId%1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/>").arg(i);
    }
    const QByteArray repeated =
        XlsxBuilder()
            .part(QStringLiteral("xl/worksheets/sheet1.xml"), half)
            .part(QStringLiteral("xl/workbook.xml"),
                  (QStringLiteral("<workbook xmlns:r=\"r\"><sheets>") + sheets + QStringLiteral("</sheets></workbook>"))
                      .toUtf8())
            .part(QStringLiteral("xl/_rels/workbook.xml.rels"),
                  (QStringLiteral("<Relationships>") + targets + QStringLiteral("</Relationships>")).toUtf8())
            .build();
    // One reading unpacks about 87,000 bytes and fits. Four readings come to about 350,000 against
    // the cap of 262,144, so the total has to be kept across members and not per member.
    EXPECT_EQ(sheetFailure(repeated, small), QString());
    EXPECT_EQ(gridsFailure(repeated, small), message(XlsxFault::TooLarge));
}

TEST(XlsxHostile, CellsAreCappedIncludingThePaddingOfSparseSheets)
{
    // Each row reaches the last column: 16,384 cells from a few bytes.
    QString wideRows;
    // Runs for i from 0 to 6, which gives 7 rows of 16,384 cells, 114,688 in all against a limit
    // of 100,000.
    for (int i = 0; i * engine::kXlsxMaxColumns < small.cells; ++i)
        wideRows += QStringLiteral("<row><c r=\"XFD1\"/></row>");
    EXPECT_EQ(gridsFailure(sheetOf(wideRows), small), message(XlsxFault::TooLarge));

    // A wide header over many rows of one cell: small as a grid, too large as a table.
    QString tall = QStringLiteral("<row><c t=\"inlineStr\"><is><t>h</t></is></c><c r=\"XFD1\"><v>1</v></c></row>");
    // Adds 7 short rows below the header. As a grid that is 16,384 + 7 cells, but a table pads
    // each row to the width of the header, and 7 × 16,384 is over the limit.
    for (int i = 0; i * engine::kXlsxMaxColumns <= small.cells; ++i)
        tall += QStringLiteral("<row><c><v>1</v></c></row>");
    EXPECT_EQ(gridsFailure(sheetOf(tall), small), QString());
    EXPECT_EQ(sheetFailure(sheetOf(tall), small), message(XlsxFault::TooLarge));
}

TEST(XlsxHostile, BrokenNestingReadsInDocumentOrder)
{
    // Rows inside rows and cells inside cells: rows are placed as they start,
    // text counts once for the innermost value that holds it.
    const Grid grid = readXlsxGrids(sheetOf(QStringLiteral("<row><c><v>1</v></c><row><c><v>2</v><c><v>x</v></c></c></"
                                                           "row><c><v>3<row><c><v>4</v></c></row>5</v></c></row>")))
                          .value(0);
    // The outer row starts first and becomes row 1, and the two inner rows follow as 2 and 3. The
    // 3 and the 5 belong to the same value around an inner row and join to 35, while the 4 counts
    // for the inner cell alone. The x of the cell inside another cell does not appear.
    EXPECT_EQ(grid, (Grid{{QStringLiteral("1"), QStringLiteral("35")}, {QStringLiteral("2")}, {QStringLiteral("4")}}));

    // Opens 300,000 elements before closing any, which would exhaust the stack of a reader that
    // calls itself for each level.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<row><c><is>";
    for (int i = 0; i < 100000; ++i)
        deep += "</is></c></row>";
    // No cell holds any text, so the grid has no rows.
    EXPECT_EQ(readXlsxGrids(sheetOf(QString::fromLatin1(deep))).value(0).size(), 0);
}

TEST(XlsxHostile, FilesFoundByFuzzing)
{
    // Mutated workbooks from the fuzzer's corpus, each failing (or not) in its own way.
    const struct {
        const char16_t *name;
        // No value means that the reading must succeed. The two faults are separate because the
        // readers can differ, as for member-checksum.xlsx, where only reading all worksheets
        // fails.
        std::optional<XlsxFault> gridsFault;
        std::optional<XlsxFault> sheetFault;
    } cases[] = {
        // A later worksheet is broken; the first one reads.
        {u"declared-size-beyond-cap.xlsx", XlsxFault::TooLarge, XlsxFault::TooLarge},
        {u"mangled-wide-row.xlsx", XlsxFault::MissingString, XlsxFault::MissingString},
        {u"member-checksum.xlsx", XlsxFault::UnreadableMember, std::nullopt},
        // A prefix that no declaration binds: the part is no namespace-well-formed XML.
        {u"names-mangled.xlsx", XlsxFault::BadXml, XlsxFault::BadXml},
        {u"row-beyond-last.xlsx", XlsxFault::OutsideSheet, XlsxFault::OutsideSheet},
        // Control characters inside the first row's tag: no well-formed XML.
        {u"shared-string-missing.xlsx", XlsxFault::BadXml, XlsxFault::BadXml},
        {u"two-sheets-mangled.xlsx", std::nullopt, std::nullopt},
    };
    // The environment variable must name the root of the source tree. When it is unset the path
    // starts at /tests, and the checks below fail unless the fixtures are there.
    const QDir folder(qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/xlsx/fuzz"));
    // Compares the number of files with the number of cases, so a fixture added to the folder
    // needs an entry above.
    EXPECT_EQ(folder.entryList(QDir::Files).size(), std::size(cases)) << "a fixture without a case";
    for (const auto &[name, gridsFault, sheetFault] : cases) {
        QFile file(folder.filePath(QString::fromUtf16(name)));
        // A file that did not open would read as empty bytes and be reported as a wrong fault, so
        // the test stops here instead.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(gridsFailure(bytes), gridsFault ? message(*gridsFault) : QString()) << file.fileName().toStdString();
        EXPECT_EQ(sheetFailure(bytes), sheetFault ? message(*sheetFault) : QString()) << file.fileName().toStdString();
    }
}
