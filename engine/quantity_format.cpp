/*
 * Writes numbers and quantity texts in the notation an order uses, and trims chosen characters off
 * a text. fmtNum parses first and then formats the value, so for a numeric text the result depends
 * on the number and not on how it was typed; fixedText does the writing for it and for
 * shortestDecimal.
 */
#include "engine/quantity_format.h"
#include "engine/quantity_format_p.h"

#include "engine/strict_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace engine {

namespace {

// Room for any double in fixed notation (up to 309 integer digits, or 324 decimals).
using NumberBuffer = std::array<char, 400>;

QString fixedText(double x, std::optional<int> precision)
{
    NumberBuffer buffer;
    // Without a precision to_chars gives the shortest digits that read back as x. It writes no
    // terminating zero, so the end comes from result.ptr.
    const auto result =
        precision ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, *precision)
                  : std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// The code point that starts at i, and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(text[i], text[i + 1]), 2};
    return {text[i].unicode(), 1};
}

// The code point that ends just before i, and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointBefore(QStringView text, qsizetype i)
{
    if (text[i - 1].isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return {QChar::surrogateToUcs4(text[i - 2], text[i - 1]), 2};
    return {text[i - 1].unicode(), 1};
}

bool isAmong(char32_t c, QStringView characters)
{
    for (qsizetype i = 0; i < characters.size();) {
        const auto [member, width] = codePointAt(characters, i);
        if (member == c)
            return true;
        i += width;
    }
    return false;
}

}  // namespace

QString shortestDecimal(double x)
{
    return fixedText(x, std::nullopt);
}

QString fmtNum(QStringView text)
{
    QString dotted = text.toString();
    // The parser is given a dot as separator, and this same text is what the caller gets back when
    // parsing fails.
    dotted.replace(u',', u'.');
    const std::optional<double> value = parseStrictNumber(dotted);
    if (!value)
        return dotted;
    if (std::trunc(*value) == *value)
        return fixedText(*value + 0.0, 0);  // + 0.0 turns -0 into 0
    return shortestDecimal(*value).replace(u'.', u',');
}

QString _strip(QStringView text, QStringView characters)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops step by whole code points, so a surrogate pair is taken off entirely or not at
    // all. If everything is stripped, begin meets end, the second loop does not run and the result
    // is empty.
    while (begin < end) {
        const auto [c, width] = codePointAt(text, begin);
        if (!isAmong(c, characters))
            break;
        begin += width;
    }
    while (end > begin) {
        const auto [c, width] = codePointBefore(text, end);
        if (!isAmong(c, characters))
            break;
        end -= width;
    }
    return text.sliced(begin, end - begin).toString();
}

}  // namespace engine
