/*
 * Scores the likeness of two texts from 0 to 100 by plain dynamic programming. The token-set score
 * joins three texts from the words of both sides and takes the best ratio among their pairs; each
 * ratio rests on the longest common subsequence, counted in code points rather than UTF-16 units.
 */
#include "tests/support/naive_fuzzy.h"

#include "engine/white_space.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace testsupport {

qsizetype lcsTwoRow(std::u32string_view a, std::u32string_view b)
{
    if (a.empty() || b.empty())
        return 0;
    const auto p = a.size() <= b.size() ? a : b;
    const auto t = a.size() <= b.size() ? b : a;
    std::vector<qsizetype> previous(t.size() + 1, 0);
    std::vector<qsizetype> current(t.size() + 1, 0);
    for (const char32_t c : p) {
        for (size_t j = 1; j <= t.size(); ++j)
            current[j] = c == t[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        // The finished row becomes the previous one. The stale row is overwritten from column 1
        // on, and column 0 stays 0 in both.
        std::swap(previous, current);
    }
    return previous[t.size()];
}

double naiveRatio(const QString &a, const QString &b)
{
    const auto ca = a.toStdU32String();
    const auto cb = b.toStdU32String();
    const auto total = double(ca.size() + cb.size());
    if (total == 0)
        return 100;
    // "abc" and "abd" have a total of 6 and share 2, so 1 - 2/6 gives about 66.7.
    return (1 - (total - 2 * double(lcsTwoRow(ca, cb))) / total) * 100;
}

double naiveTokenSetRatio(const QString &a, const QString &b)
{
    QStringList wa = engine::words(a);
    QStringList wb = engine::words(b);
    if (wa.isEmpty() || wb.isEmpty())
        return 0;
    std::sort(wa.begin(), wa.end());
    wa.removeDuplicates();
    std::sort(wb.begin(), wb.end());
    wb.removeDuplicates();
    QStringList common, onlyA, onlyB;
    for (const QString &w : wa)
        (wb.contains(w) ? common : onlyA).append(w);
    for (const QString &w : wb)
        if (!wa.contains(w))
            onlyB.append(w);
    const QString sect = common.join(u' ');
    // Trimming drops the blank left by an empty side. If b has every word of a, this equals sect
    // and the score is 100.
    const QString combinedA = engine::trimmed(QString(sect + u' ' + onlyA.join(u' ')));
    const QString combinedB = engine::trimmed(QString(sect + u' ' + onlyB.join(u' ')));
    return std::max({naiveRatio(sect, combinedA), naiveRatio(sect, combinedB), naiveRatio(combinedA, combinedB)});
}

}  // namespace testsupport
