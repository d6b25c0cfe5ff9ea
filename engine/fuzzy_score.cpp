/*
 * Rates how alike two texts are from 0 to 100, using the length of their longest common
 * subsequence. ratio compares the texts in order, while tokenSetRatio compares their sets of
 * words, so order and repetition do not count there. extractOne runs the latter over a plain list
 * and keeps the best choice.
 */
#include "engine/fuzzy_score.h"

#include "engine/fuzzy_lcs_p.h"
#include "engine/text_keys.h"
#include "engine/text_keys_p.h"

#include <algorithm>

namespace engine {

qsizetype indelDistance(QStringView a, QStringView b)
{
    return _rlen(a) + _rlen(b) - 2 * lcs(a, b);
}

double ratio(QStringView a, QStringView b)
{
    const qsizetype total = _rlen(a) + _rlen(b);
    if (total == 0)
        return 100;
    // ABC and ABD share two letters, so the distance is 6 - 4 = 2 and the ratio 66.7.
    const qsizetype distance = total - 2 * lcs(a, b);
    return (1 - double(distance) / double(total)) * 100;
}

WordSet::WordSet(QStringView text) : m_sorted(words(text))
{
    // Sorting has to come first, as unique removes only neighbours; tokenSetRatio then relies on
    // both lists being sorted and free of duplicates.
    std::sort(m_sorted.begin(), m_sorted.end());
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
}

double tokenSetRatio(const WordSet &a, const WordSet &b)
{
    // Unlike ratio, two empty texts score 0 here.
    if (a.isEmpty() || b.isEmpty())
        return 0;
    thread_local std::u32string onlyA;
    thread_local std::u32string onlyB;
    onlyA.clear();
    onlyB.clear();
    qsizetype commonWords = 0;
    qsizetype commonLength = 0;
    qsizetype countA = 0;
    qsizetype countB = 0;
    const auto appendWord = [](std::u32string &out, qsizetype &count, const QString &word) {
        if (count++ > 0)
            out.push_back(U' ');
        appendCodePoints(out, word);
    };
    const QStringList &wa = a.sorted();
    const QStringList &wb = b.sorted();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < wa.size() || j < wb.size()) {
        // Once one list is used up, the order is forced so that the rest of the other drains into
        // its own buffer.
        const int order = i == wa.size() ? 1 : j == wb.size() ? -1 : wa[i].compare(wb[j]);
        if (order == 0) {
            ++commonWords;
            commonLength += _rlen(wa[i]);
            ++i, ++j;
        } else if (order < 0) {
            appendWord(onlyA, countA, wa[i++]);
        } else {
            appendWord(onlyB, countB, wb[j++]);
        }
    }
    // One set contains the other, which counts as a full match however many words the larger one
    // adds.
    if (commonWords > 0 && (countA == 0 || countB == 0))
        return 100;
    const qsizetype lenA = qsizetype(onlyA.size());
    const qsizetype lenB = qsizetype(onlyB.size());
    // The length of the common words joined by spaces: lengths 4 and 5 give 10.
    const qsizetype lenI = commonWords > 0 ? commonLength + commonWords - 1 : 0;
    const qsizetype dist = lenA + lenB - 2 * lcs(onlyA, onlyB);
    const qsizetype sep = lenI > 0 ? 1 : 0;
    const qsizetype totA = lenI + sep + lenA;
    const qsizetype totB = lenI + sep + lenB;
    const auto score = [](qsizetype numerator, qsizetype denominator) {
        return denominator < 1 ? 100.0 : 100 - double(numerator * 100) / double(denominator);
    };
    const double first = score(dist, totA + totB);
    if (lenI == 0)
        return first;
    // The common part is also compared with itself plus either remainder; being a prefix, its
    // distance is just the added length. With lenI 5 and unlike remainders of 4 and 3, the scores
    // are 63.2, 66.7 and 71.4, and the last is returned.
    return std::max({first, score(lenA + sep, totA + lenI), score(lenB + sep, lenI + totB)});
}

double tokenSetRatio(QStringView a, QStringView b)
{
    return tokenSetRatio(WordSet(a), WordSet(b));
}

std::optional<Match> extractOne(QStringView query, const QStringList &choices)
{
    const WordSet querySet(query);
    std::optional<Match> best;
    for (qsizetype index = 0; index < choices.size(); ++index) {
        const double score = tokenSetRatio(querySet, WordSet(choices[index]));
        if (!best || score > best->score)
            best = Match{choices[index], score, index};
    }
    return best;
}

}  // namespace engine
