#include "engine/fuzzy_score.h"

#include "engine/text_keys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <unordered_map>

namespace engine {

namespace {

// Code points as they are; a lone surrogate stays its own value, so two
// different broken texts never compare equal.
void appendCodePoints(std::u32string &out, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
}

std::u32string codePoints(QStringView text)
{
    std::u32string out;
    out.reserve(size_t(text.size()));
    appendCodePoints(out, text);
    return out;
}

// Masks of a pattern of at most 64 code points, in a small open-addressing
// table that is reset slot by slot so that short calls stay cheap.
class PatternMasks {
public:
    void build(std::u32string_view pattern)
    {
        for (size_t i = 0; i < pattern.size(); ++i)
            slot(pattern[i]).mask |= std::uint64_t(1) << i;
    }
    std::uint64_t mask(char32_t c) const
    {
        for (size_t at = hash(c);; at = (at + 1) & (size - 1)) {
            if (m_slots[at].key == c)
                return m_slots[at].mask;
            if (m_slots[at].key == empty)
                return 0;
        }
    }
    void clear()
    {
        for (const size_t at : m_used)
            m_slots[at] = Slot{};
        m_used.clear();
    }

private:
    static constexpr size_t size = 256;
    static constexpr char32_t empty = 0xFFFFFFFF;
    struct Slot {
        char32_t key = empty;
        std::uint64_t mask = 0;
    };
    static size_t hash(char32_t c) { return (c * 2654435761u) >> 24 & (size - 1); }
    Slot &slot(char32_t c)
    {
        size_t at = hash(c);
        while (m_slots[at].key != c && m_slots[at].key != empty)
            at = (at + 1) & (size - 1);
        if (m_slots[at].key == empty) {
            m_slots[at].key = c;
            m_used.push_back(at);
        }
        return m_slots[at];
    }
    std::array<Slot, size> m_slots{};
    std::vector<size_t> m_used;
};

qsizetype lcsOneWord(std::u32string_view pattern, std::u32string_view text)
{
    thread_local PatternMasks masks;
    masks.build(pattern);
    std::uint64_t v = ~std::uint64_t(0);
    for (const char32_t c : text) {
        const std::uint64_t u = v & masks.mask(c);
        v = (v + u) | (v - u);
    }
    masks.clear();
    const std::uint64_t low = pattern.size() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << pattern.size()) - 1;
    return std::popcount(~v & low);
}

// The same recurrence over as many 64-bit words as the pattern needs, the
// addition carrying from word to word; time and memory stay linear per word.
qsizetype lcsBlockWise(std::u32string_view pattern, std::u32string_view text)
{
    const size_t blocks = (pattern.size() + 63) / 64;
    std::unordered_map<char32_t, std::vector<std::uint64_t>> masks;
    for (size_t i = 0; i < pattern.size(); ++i) {
        auto &mask = masks[pattern[i]];
        if (mask.empty())
            mask.resize(blocks);
        mask[i / 64] |= std::uint64_t(1) << (i % 64);
    }
    std::vector<std::uint64_t> v(blocks, ~std::uint64_t(0));
    for (const char32_t c : text) {
        const auto found = masks.find(c);
        if (found == masks.end())
            continue;
        const auto &m = found->second;
        std::uint64_t carry = 0;
        for (size_t w = 0; w < blocks; ++w) {
            const std::uint64_t u = v[w] & m[w];
            const std::uint64_t partial = v[w] + u;
            const std::uint64_t sum = partial + carry;
            carry = (partial < v[w] || sum < partial) ? 1 : 0;
            v[w] = sum | (v[w] - u);
        }
    }
    qsizetype zeros = 0;
    for (size_t w = 0; w < blocks; ++w) {
        const size_t bits = std::min<size_t>(64, pattern.size() - w * 64);
        const std::uint64_t low = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
        zeros += std::popcount(~v[w] & low);
    }
    return zeros;
}

}  // namespace

qsizetype _lcs(std::u32string_view a, std::u32string_view b)
{
    if (a.empty() || b.empty())
        return 0;
    const auto pattern = a.size() <= b.size() ? a : b;
    const auto text = a.size() <= b.size() ? b : a;
    return pattern.size() <= 64 ? lcsOneWord(pattern, text) : lcsBlockWise(pattern, text);
}

qsizetype indelDistance(QStringView a, QStringView b)
{
    const auto ca = codePoints(a);
    const auto cb = codePoints(b);
    return qsizetype(ca.size() + cb.size()) - 2 * _lcs(ca, cb);
}

double ratio(QStringView a, QStringView b)
{
    const auto ca = codePoints(a);
    const auto cb = codePoints(b);
    const qsizetype total = qsizetype(ca.size() + cb.size());
    if (total == 0)
        return 100;
    const qsizetype distance = total - 2 * _lcs(ca, cb);
    return (1 - double(distance) / double(total)) * 100;
}

WordSet::WordSet(QStringView text) : m_sorted(words(text))
{
    std::sort(m_sorted.begin(), m_sorted.end());
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
}

double tokenSetRatio(const WordSet &a, const WordSet &b)
{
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
    if (commonWords > 0 && (countA == 0 || countB == 0))
        return 100;
    const qsizetype lenA = qsizetype(onlyA.size());
    const qsizetype lenB = qsizetype(onlyB.size());
    const qsizetype lenI = commonWords > 0 ? commonLength + commonWords - 1 : 0;
    const qsizetype dist = lenA + lenB - 2 * _lcs(onlyA, onlyB);
    const qsizetype sep = lenI > 0 ? 1 : 0;
    const qsizetype totA = lenI + sep + lenA;
    const qsizetype totB = lenI + sep + lenB;
    const auto score = [](qsizetype numerator, qsizetype denominator) {
        return denominator < 1 ? 100.0 : 100 - double(numerator * 100) / double(denominator);
    };
    const double first = score(dist, totA + totB);
    if (lenI == 0)
        return first;
    return std::max({first, score(lenA + sep, totA + lenI), score(lenB + sep, lenI + totB)});
}

double tokenSetRatio(QStringView a, QStringView b)
{
    return tokenSetRatio(WordSet(a), WordSet(b));
}

Choices::Choices(const QStringList &texts) : m_texts(texts)
{
    m_sets.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        m_sets.emplace_back(text);
}

QList<Match> extract(QStringView query, const Choices &choices, qsizetype limit, double scoreCutoff)
{
    const WordSet querySet(query);
    QList<Match> hits;
    for (qsizetype index = 0; index < choices.size(); ++index) {
        const double score = tokenSetRatio(querySet, choices.sets()[size_t(index)]);
        if (score >= scoreCutoff)
            hits.append(Match{choices.texts()[index], score, index});
    }
    const auto better = [](const Match &x, const Match &y) {
        return x.score != y.score ? x.score > y.score : x.index < y.index;
    };
    const qsizetype kept = std::clamp<qsizetype>(limit, 0, hits.size());
    std::partial_sort(hits.begin(), hits.begin() + kept, hits.end(), better);
    hits.resize(kept);
    return hits;
}

QList<Match> extract(QStringView query, const QStringList &choices, qsizetype limit, double scoreCutoff)
{
    return extract(query, Choices(choices), limit, scoreCutoff);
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
