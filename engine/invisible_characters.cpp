/*
 * Removes null characters and Unicode format characters, such as zero-width joiners, and returns
 * the text itself when it has none.
 */
#include "engine/invisible_characters_p.h"

namespace engine {

namespace {

bool isInvisible(char32_t c)
{
    return c == 0 || QChar::category(c) == QChar::Other_Format;
}

}  // namespace

QString withoutInvisible(const QString &text)
{
    const auto invisibleAt = [&](qsizetype i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return isInvisible(QChar::surrogateToUcs4(c, text[i + 1]));
        return isInvisible(c.unicode());
    };
    qsizetype first = 0;
    // Moving by single units also tests the low half of a visible pair, but its category is
    // surrogate, not format, so the scan goes on.
    while (first < text.size() && !invisibleAt(first))
        ++first;
    if (first == text.size())
        return text;
    QString result = text.first(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        // Both halves of a pair are kept or dropped together.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (!invisibleAt(i)) {
            result += text[i];
            if (pair)
                result += text[i + 1];
        }
        if (pair)
            ++i;
    }
    return result;
}

}  // namespace engine
