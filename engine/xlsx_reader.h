#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// The first worksheet of a workbook as a table with named columns.
struct Sheet {
    QStringList columns;      // distinct, in column order
    QList<QStringList> rows;  // a cell for every column, in its order; the header row is not here

    // Where a column's cells are in each row; -1 for a name the sheet lacks.
    qsizetype at(const std::optional<QString> &column) const { return column ? columns.indexOf(*column) : -1; }
};

// The cell of a row at a column position; empty for -1.
inline QString cellAt(const QStringList &row, qsizetype position)
{
    return position >= 0 ? row[position] : QString();
}

// One worksheet as cell texts: row i is spreadsheet row i + 1, cell j column j (A = 0).
using Grid = QList<QStringList>;

// What one read of a workbook may hold. Workbooks arrive as attachments, so
// their container is bounded: a real export has a few dozen members and some
// tens of megabytes of XML. Cells count over all worksheets, each row and grid
// one more: the empty cells and rows that pad out a sparse sheet are held in
// memory too.
struct XlsxLimits {
    qint64 members = 10'000;
    qint64 unpackedBytes = 128 * 1024 * 1024;
    qint64 cells = 8'000'000;
};

// Both read an .xlsx workbook from its bytes and throw FormatError with a finished
// message when it cannot be read or holds more than the limits.

// The first worksheet; a workbook without one fails with "Το αρχείο Excel δεν έχει φύλλο.".
Sheet readXlsx(const QByteArray &bytes, const XlsxLimits &limits = {});

// Every worksheet, in workbook order; none for a workbook without worksheets.
QList<Grid> readXlsxGrids(const QByteArray &bytes, const XlsxLimits &limits = {});

}  // namespace engine
