/*
 * Counts and cuts UTF-16 text by stepping two units over a whole surrogate pair and one over
 * anything else, so a lone surrogate counts as one character.
 */
#include "platform/code_points.h"

namespace platform {

bool surrogatePairAt(QStringView text, qsizetype i)
{
    // The bounds test must precede the read of the next unit: a high surrogate may end the text.
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

qsizetype codePointCount(const QString &text)
{
    qsizetype points = 0;
    for (qsizetype i = 0; i < text.size(); i += surrogatePairAt(text, i) ? 2 : 1)
        ++points;
    return points;
}

QString firstCodePoints(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype points = 0; points < count && units < text.size(); ++points)
        units += surrogatePairAt(text, units) ? 2 : 1;
    return text.left(units);
}

}  // namespace platform
