/*
 * Trims text and splits it into words or lines under one fixed notion of white space, wider than
 * ASCII. The trimming overloads share trimmedView, which only moves two ends inward and copies
 * nothing, so its result is valid only while the caller's text lives.
 */
#include "engine/white_space.h"

namespace engine {

QString whiteSpaceClassBody()
{
    // Goes between the square brackets of a regular expression, which the caller supplies.
    return QStringLiteral("\\x{09}-\\x{0D}\\x{1C}-\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                          "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}");
}

QString trimmed(const QString &text)
{
    // Checking the two ends is enough; unchanged text is returned shared, not copied.
    const bool trims = !text.isEmpty() && (isSpaceUnit(text.front()) || isSpaceUnit(text.back()));
    return trims ? trimmed(QStringView(text)) : text;
}

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceUnit(text[begin]))
        ++begin;
    while (end > begin && isSpaceUnit(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimmed(QStringView text)
{
    return trimmedView(text).toString();
}

QStringList words(QStringView text)
{
    QStringList result;
    // Counted first, so that the list is allocated once.
    qsizetype count = 0;
    // A word starts at a non-space with a space or nothing before it.
    for (qsizetype i = 0; i < text.size(); ++i)
        count += !isSpaceUnit(text[i]) && (i == 0 || isSpaceUnit(text[i - 1]));
    result.reserve(count);
    forEachWord(text, [&](QStringView word) { result.append(word.toString()); });
    return result;
}

static bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QStringList splitAtLineBreaks(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        lines.append(text.sliced(start, i - start).toString());
        // "\r\n" is one break, so no empty line appears between the two.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Added even when empty: "a\n" gives "a" and "", and empty text gives one empty line.
    lines.append(text.sliced(start).toString());
    return lines;
}

}  // namespace engine
