#pragma once

#include <QString>

namespace engine {

// A quantity in the order's notation: decimal comma, no trailing zeros, whole
// values without decimals («2,50» → «2,5», «3.0» → «3», «007» → «7»). A text that
// is not a number is returned with its commas turned into dots.
QString fmtNum(QStringView text);

// The shortest decimal text (fixed notation, "." as separator) that reads back as
// the same double: 2.5, 0.75, 12.125.
QString shortestDecimal(double x);

}  // namespace engine
