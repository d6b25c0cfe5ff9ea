// Our workbooks as independent readers see them: openpyxl for values and
// formats, Python's zipfile and XML parser for the package, and our own reader.
#include "tests/app/orders/workbook_layouts.h"

#include "engine/strict_number.h"
#include "engine/xlsx_reader.h"
#include "tests/support/python_oracle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using testsupport::WorkbookLayout;

// Per workbook one JSON line: the package's entries and flags, then what
// openpyxl reads of the first sheet.
constexpr char readerProgram[] = R"(
import json, sys, zipfile, openpyxl
import xml.etree.ElementTree as ET
DECLARATION = b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
for path in sys.stdin.read().split('\n'):
    if not path:
        continue
    with zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
        parts = [archive.read(info) for info in infos]
        for part in parts:
            ET.fromstring(part)
        package = {
            'entries': [info.filename for info in infos],
            # zip marks a name as UTF-8 only where it is not plain ASCII
            'utf8': all(info.flag_bits & 0x800 or info.filename.isascii() for info in infos),
            'deflated': all(info.compress_type == zipfile.ZIP_DEFLATED for info in infos),
            'declared': all(part.startswith(DECLARATION) for part in parts),
        }
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None and not cell.has_style:
                continue
            fill = cell.fill.fgColor.rgb if cell.fill.fill_type == 'solid' else ''
            cells[cell.coordinate] = [cell.value, bool(cell.font.b), cell.font.sz, fill]
    print(json.dumps({
        'package': package,
        'sheets': book.sheetnames,
        'cells': cells,
        'widths': {k: d.width for k, d in sheet.column_dimensions.items() if d.customWidth},
        'heights': {str(k): d.height for k, d in sheet.row_dimensions.items() if d.customHeight},
        'merged': [str(r) for r in sheet.merged_cells.ranges],
    }, ensure_ascii=False))
)";

// Whole numbers and fractions differ for a spreadsheet; JSON equality does not tell them apart.
std::string kind(const Json &value)
{
    // The fraction check must come first, because is_number() is true for fractions as well. JSON
    // 3.0 gives "fraction" and 3 gives "whole", while other values give their JSON type name, such
    // as "string" or "null".
    return value.is_number_float() ? "fraction" : value.is_number() ? "whole" : value.type_name();
}

// Both checks are needed: the JSON library holds 3 equal to 3.0, so comparing values alone would
// miss a whole number written as a fraction.
void expectSameValue(const Json &read, const Json &expected, const std::string &where)
{
    EXPECT_EQ(kind(read), kind(expected)) << where;
    EXPECT_EQ(read, expected) << where;
}

// Returns an empty string on success, or else the path that could not be written, so the caller's
// assertion prints it. The paths are appended in layout order, which later ties each output line
// to its layout.
QString writeLayouts(const QTemporaryDir &folder, const QList<WorkbookLayout> &layouts, QStringList &paths)
{
    for (int i = 0; i < layouts.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("layout%1.xlsx").arg(i));
        QFile file(path);
        // A short write counts as a failure too, so a full disk is reported here and not as a
        // broken workbook.
        if (!file.open(QIODevice::WriteOnly) || file.write(layouts[i].bytes) != layouts[i].bytes.size())
            return path;
        paths.append(path);
    }
    return {};
}

// The strictest of the comparisons: besides values it checks the kind of number, bold, font size,
// fill, sizes, merges and the make-up of the zip package. One Python run handles all the files.
TEST(WorkbookReaders, OpenpyxlAndZipfileReadEveryLayoutAsLaidOut)
{
    const QList<WorkbookLayout> layouts = testsupport::workbookLayouts();
    QTemporaryDir folder;
    QStringList paths;
    ASSERT_EQ(writeLayouts(folder, layouts, paths), QString());
    const QStringList lines = testsupport::runPython(QString::fromUtf8(readerProgram), paths);
    // Has to hold before the loop, which pairs lines[i] with layouts[i]. A workbook that produced
    // no line would otherwise shift the results.
    ASSERT_EQ(lines.size(), layouts.size());
    for (int i = 0; i < layouts.size(); ++i) {
        const WorkbookLayout &layout = layouts[i];
        SCOPED_TRACE(layout.name.toStdString());
        const Json read = Json::parse(lines[i].toStdString());
        // Arrays compare in order, so this fixes both the set of parts and their sequence in the
        // archive. An added part, such as shared strings, would fail here.
        EXPECT_EQ(read["package"]["entries"],
                  Json({"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                        "xl/styles.xml", "xl/worksheets/sheet1.xml"}));
        EXPECT_TRUE(read["package"]["utf8"]);
        EXPECT_TRUE(read["package"]["deflated"]);
        EXPECT_TRUE(read["package"]["declared"]);
        // The whole list is compared, so a second sheet fails as well as a wrong name.
        EXPECT_EQ(read["sheets"], Json({layout.sheetName.toStdString()}));
        const Json &cells = read["cells"];
        for (const testsupport::ExpectedCell &expected : layout.cells) {
            const std::string ref = expected.ref.toStdString();
            // Must stop the test here: reading a missing key of a const JSON object with [] is
            // undefined. A null value with a style still has an entry, so formatted empty cells
            // pass this check.
            ASSERT_TRUE(cells.contains(ref)) << ref;
            const Json &cell = cells[ref];
            // The positions follow the list the Python program builds for each cell: value, bold,
            // font size, fill.
            expectSameValue(cell[0], expected.value, ref);
            EXPECT_EQ(cell[1], expected.bold) << ref;
            EXPECT_EQ(cell[2], expected.size) << ref;
            EXPECT_EQ(cell[3], expected.fill.toStdString()) << ref;
        }
        // Stricter than an empty value: the program leaves out only cells with neither value nor
        // style, so a styled empty cell at this reference would fail.
        for (const QString &ref : layout.absent)
            EXPECT_FALSE(cells.contains(ref.toStdString())) << ref.toStdString();
        // A width that was not set reads as 0 and fails the comparison rather than throwing. Only
        // the columns a layout names are checked; other widths may differ unnoticed.
        for (auto it = layout.widths.cbegin(); it != layout.widths.cend(); ++it)
            EXPECT_EQ(read["widths"].value(it.key().toStdString(), 0.0), it.value()) << it.key().toStdString();
        for (auto it = layout.heights.cbegin(); it != layout.heights.cend(); ++it)
            EXPECT_EQ(read["heights"].value(std::to_string(it.key()), 0.0), it.value());
        // Compared as a whole, unlike widths and heights, so a layout that lists no merges also
        // proves that the sheet has none.
        Json merged = Json::array();
        for (const QString &range : layout.merged)
            merged.push_back(range.toStdString());
        EXPECT_EQ(read["merged"], merged);
    }
}

// Rows of a grid may differ in length, so the column is checked against its own row. Anything
// outside reads as an empty string, just like an empty cell.
QString gridCell(const engine::Grid &grid, const QString &ref)
{
    const auto [row, column] = testsupport::cellPosition(ref);
    return row < grid.size() && column < grid[row].size() ? grid[row][column] : QString();
}

// Closes the circle without files or Python: the bytes the app writes go straight into the reader
// the engine uses.
TEST(WorkbookReaders, OurOwnReaderReadsEveryLayoutBack)
{
    for (const WorkbookLayout &layout : testsupport::workbookLayouts()) {
        SCOPED_TRACE(layout.name.toStdString());
        const QList<engine::Grid> grids = engine::readXlsxGrids(layout.bytes);
        ASSERT_EQ(grids.size(), 1);
        // The reader gives texts, so numbers are parsed before comparing. That covers long forms
        // such as 1e20 written out in digits, but not whether a number was whole or a fraction.
        for (const testsupport::ExpectedCell &expected : layout.cells) {
            const QString read = gridCell(grids[0], expected.ref);
            if (expected.value.is_string())
                EXPECT_EQ(read, QString::fromStdString(expected.value.get<std::string>()));
            else if (expected.value.is_number())
                EXPECT_EQ(engine::parseStrictNumber(read), expected.value.get<double>()) << read.toStdString();
            else
                EXPECT_EQ(read, QString());
        }
        // The grid does not tell a missing cell from an empty one, so only the text can be
        // checked.
        for (const QString &ref : layout.absent)
            EXPECT_EQ(gridCell(grids[0], ref), QString()) << ref.toStdString();
    }
}

}  // namespace
