#pragma once

#include "engine/xlsx_reader.h"

#include <QHash>
#include <QString>
#include <optional>

namespace engine {

// Item code → pieces in one box (whole values are whole numbers).
using PerBoxMap = QHash<QString, double>;

// The boxes export. Throws FormatError when its code or pieces column is missing.
PerBoxMap loadPerBox(const Sheet &sheet);

// Pieces per box written in an item name: «ΚΙΒ 24 ΤΜΧ», «6X0.7LT». None when
// the name tells nothing or the count is not above 1.
std::optional<double> perBoxFromName(QStringView name);

// A number as the ERP files and order lines write it: trimmed, with a decimal
// comma or point. None for anything else (also "inf", "nan" and overflows).
std::optional<double> readDecimal(QStringView text);

}  // namespace engine
