/*
 * Turns plain lists of values into a one-sheet workbook: a header row, then the data rows, passed
 * as a SheetLayout to workbookOf. numberCell lets callers put optional numbers into such rows.
 */
#include "app/orders/workbook.h"

#include "app/orders/workbook_xml_p.h"

namespace app {

namespace {

// Wide enough for the header's characters, never narrower than 14.
double widthFor(const QString &header)
{
    // Counted in code points, so a surrogate pair is one character. Eleven characters give 14,
    // twelve give 16.
    const qsizetype characters = header.toUcs4().size();
    return characters < 12 ? 14 : double(characters + 4);
}

QList<SheetCell> cellsOf(const CellRow &values, CellFormat format)
{
    QList<SheetCell> cells;
    cells.reserve(values.size());
    for (const CellValue &value : values)
        cells.append({value, format});
    return cells;
}

}  // namespace

CellValue numberCell(const std::optional<double> &value)
{
    // A missing value stays an absent cell rather than a zero.
    return value ? CellValue(engine::Number::of(*value)) : CellValue();
}

QByteArray buildTableXlsx(const QString &sheetName, const QStringList &headers, const QList<CellRow> &rows,
                          const QList<double> &widths)
{
    SheetLayout sheet;
    sheet.name = sheetName;
    sheet.widths = widths;
    if (widths.isEmpty()) {
        for (const QString &header : headers)
            sheet.widths.append(widthFor(header));
    }
    sheet.rows.reserve(rows.size() + 1);
    sheet.rows.append({1, cellsOf(CellRow(headers.begin(), headers.end()), CellFormat::header), {}});
    // Sheet rows count from 1 and the header has row 1, so rows[0] becomes row 2.
    for (int i = 0; i < rows.size(); ++i)
        sheet.rows.append({i + 2, cellsOf(rows[i], CellFormat::plain), {}});
    return workbookOf(sheet);
}

}  // namespace app
