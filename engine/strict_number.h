#pragma once

#include <QStringView>
#include <optional>

namespace engine {

// The one number parser of the program. Accepts an optional sign, digits with an
// optional fraction ("." only) and an optional exponent, nothing around them, and
// only finite results: "inf", "nan", "0x10", " 1" and "1e400" are not numbers.
std::optional<double> parseStrictNumber(QStringView text);

// The same with a decimal comma or point, as quantities and ERP cells write it.
std::optional<double> parseDecimal(QStringView text);

// True when the value is a whole number that fits a 64-bit integer.
bool isWholeNumber(double value);

}  // namespace engine
