#pragma once

#include "engine/strict_number.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Every spreadsheet the program hands out is written here: one worksheet,
// every cell in place, one fixed style sheet.
namespace app {

// A cell's value: absent, a text, or a number that stays whole or a fraction.
using CellValue = std::variant<std::monostate, QString, engine::Number>;
using CellRow = QList<CellValue>;

// A line's total (pieces, boxes, pieces per box): a number, or absent.
CellValue numberCell(const std::optional<double> &value);

// A header row, then one row per list of values. Without widths each column is
// as wide as its header needs (at least 14). Throws AppError when the archive
// cannot be built.
QByteArray buildTableXlsx(const QString &sheetName, const QStringList &headers, const QList<CellRow> &rows,
                          const QList<double> &widths = {});

}  // namespace app
