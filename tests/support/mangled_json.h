#pragma once

#include <QByteArray>

#include <iterator>
#include <random>

namespace testsupport {

// The text with the damage of a half-written or hand-edited document: one
// character at a random place turned into one that shapes JSON (the round
// picks which), and on every third round five characters removed there.
inline QByteArray mangledJson(QByteArray text, std::mt19937 &random, int round)
{
    static constexpr char pieces[] = {'"', '\\', '{', '}', '[', ']', ',', ':', 'x', ' '};
    const qsizetype at = std::uniform_int_distribution<qsizetype>(0, text.size() - 1)(random);
    text[at] = pieces[round % std::size(pieces)];
    if (round % 3 == 0)
        text.remove(at, 5);
    return text;
}

}  // namespace testsupport
