/*
 * Computes the length of the longest common subsequence of two texts, handling up to 64 pattern
 * positions at once as bits of one word. The shorter text becomes the pattern, for which a hash
 * table maps each code point to a mask of its positions. Patterns of up to 64 code points use a
 * table on the stack; longer ones go through PatternMasks, which spreads the bits over several
 * words. Its lcs takes slots, so the text must first be passed through slotOf of the same object.
 */
#include "engine/fuzzy_lcs_p.h"

#include <QChar>
#include <algorithm>
#include <bit>
#include <type_traits>

namespace engine {

namespace {

constexpr std::uint64_t allBits = ~std::uint64_t(0);

std::uint64_t lowBits(size_t count)
{
    // Shifting a 64-bit value by 64 is undefined, so a full word is handled apart. A count of 3
    // gives binary 111.
    return count >= 64 ? allBits : (std::uint64_t(1) << count) - 1;
}

// The masks of a pattern of at most 64 code points in a table on the stack, so
// that a one-off comparison allocates nothing.
class OneWordMasks {
public:
    // The caller must keep the pattern within 64 code points: each position needs a bit, and the
    // table, then at most half full, always has a free entry to end a probe.
    explicit OneWordMasks(std::u32string_view pattern)
    {
        for (size_t i = 0; i < pattern.size(); ++i) {
            size_t at = hash(pattern[i]);
            while (m_used[at] && m_keys[at] != pattern[i])
                at = (at + 1) & (size - 1);
            m_used[at] = true;
            m_keys[at] = pattern[i];
            m_masks[at] |= std::uint64_t(1) << i;
        }
    }
    std::uint64_t mask(char32_t c) const
    {
        for (size_t at = hash(c);; at = (at + 1) & (size - 1)) {
            if (!m_used[at])
                return 0;
            if (m_keys[at] == c)
                return m_masks[at];
        }
    }

private:
    static constexpr size_t size = 128;
    static size_t hash(char32_t c) { return size_t(c) * 2654435761u >> 7 & (size - 1); }
    // Kept apart from the keys because 0 is itself a possible code point and cannot mark a free
    // entry.
    std::array<bool, size> m_used{};
    std::array<char32_t, size> m_keys{};
    std::array<std::uint64_t, size> m_masks{};
};

template <typename Visit>
void forEachCodePoint(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            visit(char32_t(c.unicode()));
        }
    }
}

qsizetype codePointCount(QStringView text)
{
    qsizetype count = 0;
    forEachCodePoint(text, [&](char32_t) { ++count; });
    return count;
}

template <typename Text>
qsizetype lcsOneWord(std::u32string_view pattern, const Text &text)
{
    const OneWordMasks masks(pattern);
    std::uint64_t v = allBits;
    const auto step = [&](char32_t c) {
        // A bit of v turns 0 when the common subsequence grows by one, so the zeros at the end are
        // its length. For pattern AB and text AB, A has mask 01 and B mask 10; the low bits of v
        // go from 11 to 10 to 00, which gives 2.
        const std::uint64_t u = v & masks.mask(c);
        v = (v + u) | (v - u);
    };
    if constexpr (std::is_same_v<Text, QStringView>)
        forEachCodePoint(text, step);
    else
        std::for_each(text.begin(), text.end(), step);
    return std::popcount(~v & lowBits(pattern.size()));
}

}  // namespace

void appendCodePoints(std::u32string &out, QStringView text)
{
    forEachCodePoint(text, [&](char32_t c) { out.push_back(c); });
}

PatternMasks::PatternMasks(std::u32string_view pattern)
    : m_blocks((pattern.size() + 63) / 64)
    , m_length(qsizetype(pattern.size()))
{
    // At least twice the pattern's length, so probing always reaches a free entry, and a power of
    // two, so that m_mask can replace a modulo. A pattern of 65 gives 256 entries and two blocks.
    const size_t tableSize = std::bit_ceil(std::max<size_t>(16, pattern.size() * 2));
    m_mask = tableSize - 1;
    m_keys.assign(tableSize, 0);
    m_slots.assign(tableSize, -1);
    for (size_t i = 0; i < pattern.size(); ++i) {
        size_t at = hash(pattern[i]) & m_mask;
        while (m_slots[at] >= 0 && m_keys[at] != pattern[i])
            at = (at + 1) & m_mask;
        if (m_slots[at] < 0) {
            m_keys[at] = pattern[i];
            m_slots[at] = m_slotCount++;
            // Each new code point gets a zeroed group of m_blocks words; a repeated one adds its
            // bit to the group it already has.
            m_bits.resize(m_bits.size() + m_blocks);
        }
        const size_t slot = size_t(m_slots[at]);
        // Position 70, for instance, is bit 6 of the slot's second word.
        m_bits[slot * m_blocks + i / 64] |= std::uint64_t(1) << (i % 64);
    }
}

// The bit-parallel recurrence over as many 64-bit words as the pattern needs,
// the addition carrying from word to word.
qsizetype PatternMasks::lcs(const std::vector<int> &textSlots) const
{
    // Slots must not be negative, because they index m_bits directly; callers drop the -1 of
    // slotOf beforehand.
    if (m_blocks == 1) {
        std::uint64_t v = allBits;
        for (const int slot : textSlots) {
            const std::uint64_t u = v & m_bits[size_t(slot)];
            v = (v + u) | (v - u);
        }
        return std::popcount(~v & lowBits(size_t(m_length)));
    }
    // Keeps its capacity between calls on the same thread, and assign resets the contents each
    // time.
    thread_local std::vector<std::uint64_t> v;
    v.assign(m_blocks, allBits);
    for (const int slot : textSlots) {
        const std::uint64_t *m = &m_bits[size_t(slot) * m_blocks];
        std::uint64_t carry = 0;
        for (size_t w = 0; w < m_blocks; ++w) {
            const std::uint64_t u = v[w] & m[w];
            const std::uint64_t partial = v[w] + u;
            const std::uint64_t sum = partial + carry;
            // Either addition may overflow, but not both: a wrapped partial is below the maximum,
            // so adding the carry cannot wrap it again.
            carry = (partial < v[w] || sum < partial) ? 1 : 0;
            // The subtraction needs no borrow between words, since u holds only bits that are set
            // in v[w].
            v[w] = sum | (v[w] - u);
        }
    }
    qsizetype zeros = 0;
    for (size_t w = 0; w < m_blocks; ++w)
        zeros += std::popcount(~v[w] & lowBits(size_t(m_length) - w * 64));
    return zeros;
}

qsizetype lcs(std::u32string_view a, std::u32string_view b)
{
    if (a.empty() || b.empty())
        return 0;
    const auto pattern = a.size() <= b.size() ? a : b;
    const auto text = a.size() <= b.size() ? b : a;
    if (pattern.size() <= 64)
        return lcsOneWord(pattern, text);
    const PatternMasks masks(pattern);
    std::vector<int> textSlots;
    textSlots.reserve(text.size());
    for (const char32_t c : text) {
        if (const int slot = masks.slotOf(c); slot >= 0)
            textSlots.push_back(slot);
    }
    return masks.lcs(textSlots);
}

qsizetype lcs(QStringView a, QStringView b)
{
    // Counted in code points, not UTF-16 units, because the fixed array below has room for 64 code
    // points.
    const qsizetype lengthA = codePointCount(a);
    const qsizetype lengthB = codePointCount(b);
    const QStringView shorter = lengthA <= lengthB ? a : b;
    const QStringView longer = lengthA <= lengthB ? b : a;
    if (std::min(lengthA, lengthB) > 64) {
        std::u32string pattern;
        std::u32string text;
        appendCodePoints(pattern, shorter);
        appendCodePoints(text, longer);
        return lcs(pattern, text);
    }
    if (shorter.isEmpty())
        return 0;
    std::array<char32_t, 64> pattern;
    size_t size = 0;
    forEachCodePoint(shorter, [&](char32_t c) { pattern[size++] = c; });
    return lcsOneWord(std::u32string_view(pattern.data(), size), longer);
}

}  // namespace engine
