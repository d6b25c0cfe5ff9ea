// Workbooks written by openpyxl (tests/fixtures/xlsx/make_openpyxl_fixtures.py):
// inline strings with character references, absolute relationship targets,
// explicit "n" types, empty cached values of formulas and ISO date cells.
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"

#include <QFile>
#include <gtest/gtest.h>

using engine::Grid;

namespace {

// Returns the whole content of a fixture, found through an environment variable that must point to
// the source tree. A file that can't be opened records a failure but doesn't stop the test: the
// read then yields no bytes, so the reader's own complaint may follow the "missing fixture"
// message.
QByteArray fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/xlsx/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << file.fileName().toStdString();
    return file.readAll();
}

}  // namespace

TEST(XlsxOpenpyxl, EveryWorksheetAsAGrid)
{
    const QList<Grid> grids = engine::readXlsxGrids(fixture(QStringLiteral("openpyxl_types.xlsx")));
    // Rows are ragged. A row ends at its last filled cell, so the fifth has five entries, while
    // "far" in column H needs seven empty ones before it. Blank rows between filled ones stay,
    // which keeps an index in the grid equal to the worksheet row minus one.
    const Grid items = {
        {QStringLiteral("Κωδικός"),
         QStringLiteral("Περιγραφή"),
         {},
         QStringLiteral("Κωδικός"),
         QStringLiteral("Τιμή"),
         QStringLiteral("Ενεργό")},
        {QStringLiteral("1001"),
         QStringLiteral("ΟΥΖΟ 700ML"),
         {},
         QStringLiteral("1001"),
         QStringLiteral("12.5"),
         QStringLiteral("True")},
        {QStringLiteral("1002"), QStringLiteral("Μπύρα  \"Άλφα\" & <κουτί>"), QStringLiteral("x"), QStringLiteral("7"),
         QStringLiteral("0.1"), QStringLiteral("False")},
        {},
        {{}, QStringLiteral("#N/A"), {}, QStringLiteral("1e-07"), QStringLiteral("1e+21")},
        {QStringLiteral("2023-03-15 18:00:00"), QStringLiteral("2023-03-15 00:00:00"), QStringLiteral("12:00:00"),
         QStringLiteral("2023-03-15 00:00:00"), QStringLiteral("45000"), QStringLiteral("45000")},
        {},
        {},
        {{}, {}, {}, {}, {}, {}, {}, QStringLiteral("far")},
    };
    // The second worksheet has its one text in B2, hence an empty first row and an empty first
    // cell.
    EXPECT_EQ(grids, (QList<Grid>{items, {{}, {{}, QStringLiteral("μόνο")}}}));
}

TEST(XlsxOpenpyxl, FirstWorksheetAsATable)
{
    const engine::Sheet sheet = engine::readXlsx(fixture(QStringLiteral("openpyxl_types.xlsx")));
    // The header row fills six columns, but "far" lies in the eighth, so the table widens to
    // eight. Unnamed columns carry their zero-based index, and the second «Κωδικός» gets a suffix
    // to stay addressable by name.
    EXPECT_EQ(sheet.columns,
              (QStringList{QStringLiteral("Κωδικός"), QStringLiteral("Περιγραφή"), QStringLiteral("Unnamed: 2"),
                           QStringLiteral("Κωδικός.1"), QStringLiteral("Τιμή"), QStringLiteral("Ενεργό"),
                           QStringLiteral("Unnamed: 6"), QStringLiteral("Unnamed: 7")}));
    // Of the nine grid rows, one is the header and three are blank. Blank rows are dropped here,
    // unlike in the grid, so "far" moves up to index 4.
    ASSERT_EQ(sheet.rows.size(), 5);
    EXPECT_EQ(engine::cellAt(sheet.rows[0], sheet.at(QStringLiteral("Κωδικός.1"))), QStringLiteral("1001"));
    EXPECT_EQ(engine::cellAt(sheet.rows[1], sheet.at(QStringLiteral("Unnamed: 2"))), QStringLiteral("x"));
    EXPECT_EQ(engine::cellAt(sheet.rows[4], sheet.at(QStringLiteral("Unnamed: 7"))), QStringLiteral("far"));
    EXPECT_EQ(engine::cellAt(sheet.rows[4], sheet.at(QStringLiteral("Κωδικός"))), QString());
}

TEST(XlsxOpenpyxl, DateSystemsAndIsoDateCells)
{
    // In the 1904 system a value below one day still shows its date, the first day of the system.
    EXPECT_EQ(engine::readXlsxGrids(fixture(QStringLiteral("openpyxl_1904.xlsx"))),
              (QList<Grid>{{{QStringLiteral("2023-03-15 00:00:00"), QStringLiteral("1904-01-01 12:00:00")}}}));
    EXPECT_EQ(engine::readXlsxGrids(fixture(QStringLiteral("openpyxl_iso_dates.xlsx"))),
              (QList<Grid>{{{QStringLiteral("2023-03-15 10:20:30")}}}));
}
