#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// The one white-space set of the program, used wherever message text is
// stripped, split into words or collapsed (QString::trimmed misses part of it).
inline bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680
           || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The same set as the body of a regular-expression character class.
QString whiteSpaceClassBody();

// The text without leading and trailing white space.
QString trimmed(QStringView text);
// The same as a view into the text.
QStringView trimmedView(QStringView text);
// The text itself, shared, when it has nothing to strip.
QString trimmed(const QString &text);

// Whether a UTF-16 unit belongs to the set; every member lies in the BMP, so
// testing units is exact.
inline bool isSpaceUnit(QChar c)
{
    const char16_t unit = c.unicode();
    if (unit < 0x80)
        return (unit >= 0x09 && unit <= 0x0D) || (unit >= 0x1C && unit <= 0x20);
    return isWhiteSpace(unit);
}

// Calls visit with every word of the text (a run without white space), in
// order, as a view into the text: for splitting without copying.
template <typename Visit>
void forEachWord(QStringView text, Visit visit)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || isSpaceUnit(text[i]);
        if (space && start >= 0) {
            visit(text.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
}

// The text split at every run of white space, empty pieces dropped.
QStringList words(QStringView text);

// The text cut at every line break: CR LF as one, or any of LF, CR, VT, FF,
// U+001C-U+001E, U+0085, U+2028, U+2029. Empty pieces stay, the last one too.
QStringList splitAtLineBreaks(QStringView text);

}  // namespace engine
