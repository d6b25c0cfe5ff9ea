#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

// The first worksheet of a workbook as a table with named columns.
struct Sheet {
    QStringList columns;                  // distinct, in column order
    QList<QHash<QString, QString>> rows;  // every column name is a key; the header row is not here
};

// One worksheet as cell texts: row i is spreadsheet row i + 1, cell j column j (A = 0).
using Grid = QList<QStringList>;

// Both read an .xlsx workbook from its bytes and throw FormatError with a finished
// message when it cannot be read.

// The first worksheet; a workbook without one fails with "Το αρχείο Excel δεν έχει φύλλο.".
Sheet readXlsx(const QByteArray &bytes);

// Every worksheet, in workbook order; none for a workbook without worksheets.
QList<Grid> readXlsxGrids(const QByteArray &bytes);

}  // namespace engine
