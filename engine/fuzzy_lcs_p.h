#pragma once

#include <QStringView>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Code points as they are; a lone surrogate stays its own value, so two
// different broken texts never compare equal.
void appendCodePoints(std::u32string &out, QStringView text);

// Length of the longest common subsequence of two code-point sequences.
qsizetype lcs(std::u32string_view a, std::u32string_view b);
// The same over texts; when the shorter has at most 64 code points nothing is allocated.
qsizetype lcs(QStringView a, QStringView b);

// The bit masks of one pattern, built once and run over many texts. A text is
// given as the pattern's textSlots of its code points: a code point the pattern
// lacks leaves the recurrence as it is, so it is left out before.
class PatternMasks {
public:
    PatternMasks() = default;
    explicit PatternMasks(std::u32string_view pattern);

    qsizetype length() const { return m_length; }
    // The slot of a code point, or -1 when the pattern lacks it.
    int slotOf(char32_t c) const
    {
        for (size_t at = hash(c) & m_mask;; at = (at + 1) & m_mask) {
            if (m_keys[at] == c)
                return m_slots[at];
            if (m_slots[at] < 0)
                return -1;
        }
    }
    qsizetype lcs(const std::vector<int> &textSlots) const;

private:
    static size_t hash(char32_t c) { return size_t(c) * 2654435761u >> 7; }

    size_t m_blocks = 0;
    qsizetype m_length = 0;
    size_t m_mask = 0;
    std::vector<char32_t> m_keys;
    std::vector<int> m_slots;
    int m_slotCount = 0;
    std::vector<std::uint64_t> m_bits;  // slot by slot, m_blocks words each
};

}  // namespace engine
