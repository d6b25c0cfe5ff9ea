/*
 * Turns text into finite doubles and records whether the number was written as a whole one. All
 * parsing ends in parseNumber, which checks the grammar itself and leaves only the conversion to
 * std::from_chars; the decimal variants first turn commas into points. Failure is an empty
 * optional, never a zero.
 */
#include "engine/strict_number.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>

namespace engine {

std::optional<Number> parseNumber(QStringView text)
{
    // A few digits, as most cells hold, are a whole number that a double holds exactly.
    constexpr qsizetype exactDigits = 15;
    // The largest such value, 999999999999999, is below 2^53. Empty text goes on and fails for
    // lack of digits.
    if (!text.isEmpty() && text.size() <= exactDigits
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        std::int64_t whole = 0;
        for (const QChar c : text)
            whole = whole * 10 + (c.unicode() - u'0');
        return Number{double(whole), false};
    }
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    qsizetype i = 0;
    // Reads 0 past the end, which matches no digit or sign, so the scans below stop there.
    const auto at = [&](qsizetype k) { return k < text.size() ? text[k].unicode() : char16_t(0); };
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto takeDigits = [&] {
        const qsizetype start = i;
        while (isDigit(at(i)))
            ascii.push_back(char(text[i++].unicode()));
        return i - start;
    };
    if (at(i) == u'+' || at(i) == u'-')
        ascii.push_back(char(text[i++].unicode()));
    qsizetype digits = takeDigits();
    bool fraction = false;
    if (at(i) == u'.') {
        fraction = true;
        ascii.push_back('.');
        ++i;
        // Both sides count together: ".5" and "5." pass, "." alone does not.
        digits += takeDigits();
    }
    if (digits == 0)
        return std::nullopt;
    if (at(i) == u'e' || at(i) == u'E') {
        fraction = true;
        ascii.push_back('e');
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            ascii.push_back(char(text[i++].unicode()));
        if (takeDigits() == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    const char *first = ascii.data();
    // std::from_chars takes a minus but no plus.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    // Digits alone can still give a fraction: 10000000000000000000 is beyond the whole range.
    return Number{value, fraction || !isWholeNumber(value)};
}

std::optional<double> parseStrictNumber(QStringView text)
{
    const std::optional<Number> number = parseNumber(text);
    return number ? std::optional(number->value) : std::nullopt;
}

std::optional<Number> parseDecimalNumber(QStringView text)
{
    if (!text.contains(u','))
        return parseNumber(text);
    // "1,5" becomes "1.5", but "1.234,5" gets two points and is refused.
    return parseNumber(text.toString().replace(u',', u'.'));
}

std::optional<double> parseDecimal(QStringView text)
{
    const std::optional<Number> number = parseDecimalNumber(text);
    return number ? std::optional(number->value) : std::nullopt;
}

Number Number::of(double value)
{
    return {value, !isWholeNumber(value)};
}

bool isWholeNumber(double value)
{
    // The limit lies just under 2^63, about 9.223e18.
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18;
}

}  // namespace engine
