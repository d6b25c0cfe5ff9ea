#pragma once

#include <QString>

namespace engine {

// A quantity in the order's notation and its unit: "ΚΙΒ" (boxes), "ΤΕΜ" (pieces)
// or empty (no unit named). Both empty when the line names no quantity.
struct QtyUnit {
    QString qty;
    QString unit;
    friend bool operator==(const QtyUnit &, const QtyUnit &) = default;
};

// The text every quantity expression is matched against: lat(plainUpper(text))
// with number words before a unit written as digits («δύο κιβώτια» → «2 KIBΩTIA»).
QString qline(QStringView text);

// The quantity and unit of one order line. name, when given, is a product code or
// name in the line that must not be read as a quantity.
QtyUnit qtyUnit(QStringView line, QStringView name = {});

// The line is only a number («12», «(2)», «2,5») with an optional unit word.
bool isQtyOnly(QStringView line);

}  // namespace engine
