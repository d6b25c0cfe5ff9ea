#pragma once

#include <QStringView>
#include <optional>

namespace engine {

// A finite number that remembers how it was written: whole (digits only, within
// a 64-bit integer) or a fraction (with a point or an exponent), as JSON and
// spreadsheets tell 3 from 3.0.
struct Number {
    double value = 0;
    bool fraction = false;

    // Whole when the value is a whole number that fits a 64-bit integer.
    static Number of(double value);
    friend bool operator==(const Number &, const Number &) = default;
};

// The one number parser of the program. Accepts an optional sign, digits with an
// optional fraction ("." only) and an optional exponent, nothing around them, and
// only finite results: "inf", "nan", "0x10", " 1" and "1e400" are not numbers.
std::optional<double> parseStrictNumber(QStringView text);

// The same, telling whole numbers from fractions.
std::optional<Number> parseNumber(QStringView text);

// The same with a decimal comma or point, as quantities and ERP cells write it.
std::optional<double> parseDecimal(QStringView text);
std::optional<Number> parseDecimalNumber(QStringView text);

// True when the value is a whole number that fits a 64-bit integer.
bool isWholeNumber(double value);

}  // namespace engine
