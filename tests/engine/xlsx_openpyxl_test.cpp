// Workbooks written by openpyxl (tests/fixtures/xlsx/make_openpyxl_fixtures.py):
// inline strings with character references, absolute relationship targets,
// explicit "n" types, empty cached values of formulas and ISO date cells.
#include "engine/xlsx_reader.h"

#include "tests/support/qt_printers.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using engine::Grid;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("BREVANTO_SOURCE_DIR") + u"/tests/fixtures/xlsx/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << file.fileName().toStdString();
    return file.readAll();
}

}  // namespace

TEST(XlsxOpenpyxl, EveryWorksheetAsAGrid)
{
    const QList<Grid> grids = engine::readXlsxGrids(fixture(u"openpyxl_types.xlsx"_s));
    const Grid items = {
        {u"Κωδικός"_s, u"Περιγραφή"_s, {}, u"Κωδικός"_s, u"Τιμή"_s, u"Ενεργό"_s},
        {u"1001"_s, u"ΟΥΖΟ 700ML"_s, {}, u"1001"_s, u"12.5"_s, u"True"_s},
        {u"1002"_s, u"Μπύρα  \"Άλφα\" & <κουτί>"_s, u"x"_s, u"7"_s, u"0.1"_s, u"False"_s},
        {},
        {{}, u"#N/A"_s, {}, u"1e-07"_s, u"1e+21"_s},
        {u"2023-03-15 18:00:00"_s, u"2023-03-15 00:00:00"_s, u"12:00:00"_s, u"2023-03-15 00:00:00"_s, u"45000"_s,
         u"45000"_s},
        {},
        {},
        {{}, {}, {}, {}, {}, {}, {}, u"far"_s},
    };
    EXPECT_EQ(grids, (QList<Grid>{items, {{}, {{}, u"μόνο"_s}}}));
}

TEST(XlsxOpenpyxl, FirstWorksheetAsATable)
{
    const engine::Sheet sheet = engine::readXlsx(fixture(u"openpyxl_types.xlsx"_s));
    EXPECT_EQ(sheet.columns, (QStringList{u"Κωδικός"_s, u"Περιγραφή"_s, u"Unnamed: 2"_s, u"Κωδικός.1"_s, u"Τιμή"_s,
                                          u"Ενεργό"_s, u"Unnamed: 6"_s, u"Unnamed: 7"_s}));
    ASSERT_EQ(sheet.rows.size(), 5);
    EXPECT_EQ(sheet.rows[0].value(u"Κωδικός.1"_s), u"1001"_s);
    EXPECT_EQ(sheet.rows[1].value(u"Unnamed: 2"_s), u"x"_s);
    EXPECT_EQ(sheet.rows[4].value(u"Unnamed: 7"_s), u"far"_s);
    EXPECT_EQ(sheet.rows[4].value(u"Κωδικός"_s), QString());
}

TEST(XlsxOpenpyxl, DateSystemsAndIsoDateCells)
{
    EXPECT_EQ(engine::readXlsxGrids(fixture(u"openpyxl_1904.xlsx"_s)),
              (QList<Grid>{{{u"2023-03-15 00:00:00"_s, u"1904-01-01 12:00:00"_s}}}));
    EXPECT_EQ(engine::readXlsxGrids(fixture(u"openpyxl_iso_dates.xlsx"_s)),
              (QList<Grid>{{{u"2023-03-15 10:20:30"_s}}}));
}
