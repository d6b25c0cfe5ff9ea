#pragma once

// The program's arguments as the application receives them: UTF-8, one per
// argument the system split off, in order.
#include <cstddef>
#include <string>
#include <vector>

namespace runner {

// An argument longer than this many UTF-16 code units is cut to it.
inline constexpr std::size_t maxArgumentUnits = 32767;

void appendUtf8(std::string &utf8, char32_t codePoint);

// Empty for no text and for text that is not valid UTF-16 (an unpaired
// surrogate); the cut comes first, so a pair it splits makes the text invalid.
template <typename Unit>
std::string Utf8FromWide(const Unit *text)
{
    static_assert(sizeof(Unit) == 2, "UTF-16 code units");
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < maxArgumentUnits && text[length] != 0)
        ++length;
    std::string utf8;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t codePoint = static_cast<char16_t>(text[i]);
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            if (codePoint > 0xDBFF || i + 1 == length)
                return {};
            const char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low < 0xDC00 || low > 0xDFFF)
                return {};
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        appendUtf8(utf8, codePoint);
    }
    return utf8;
}

// What the system split the command line into (nullptr when it could not),
// without the program's own name.
template <typename Unit>
std::vector<std::string> ArgumentsAfterProgramName(int count, const Unit *const *arguments)
{
    std::vector<std::string> converted;
    if (!arguments)
        return converted;
    for (int i = 1; i < count; ++i)
        converted.push_back(Utf8FromWide(arguments[i]));
    return converted;
}

}  // namespace runner
