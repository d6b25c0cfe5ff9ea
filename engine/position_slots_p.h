#pragma once

#include <QStringView>
#include <QtGlobal>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An open-addressing table of numbers found by a text that each number leads
// to (an item's code, a group's key), so that it keeps no texts of its own:
// a catalog's tables over its items are each one flat array.
class PositionSlots {
public:
    // Room for about this many numbers before it grows.
    explicit PositionSlots(size_t expected) : m_slots(std::bit_ceil(expected * 2 + 2), 0) {}

    // The slot that holds the number whose text is key, else the free slot
    // where it would go; textOf gives the text of a number.
    template <typename TextOf>
    size_t slotOf(QStringView key, const TextOf &textOf) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = hash(key) & mask;
        while (m_slots[slot] != 0 && !sameText(textOf(m_slots[slot] - 1), key))
            slot = (slot + 1) & mask;
        return slot;
    }
    bool holds(size_t slot) const { return m_slots[slot] != 0; }
    quint32 at(size_t slot) const { return m_slots[slot] - 1; }

    // Puts a number in a slot that slotOf gave for its text.
    template <typename TextOf>
    void put(size_t slot, quint32 number, const TextOf &textOf)
    {
        m_used += m_slots[slot] == 0;
        m_slots[slot] = number + 1;
        // At most three quarters full, so that a probe ends soon.
        if (m_used * 4 > m_slots.size() * 3) {
            std::vector<quint32> old(m_slots.size() * 2, 0);
            old.swap(m_slots);
            for (const quint32 entry : old) {
                if (entry != 0)
                    m_slots[slotOf(textOf(entry - 1), textOf)] = entry;
            }
        }
    }

private:
    // Compared in place: the texts mostly differ in length, or soon.
    static bool sameText(QStringView a, QStringView b)
    {
        return a.size() == b.size() && std::char_traits<char16_t>::compare(a.utf16(), b.utf16(), size_t(a.size())) == 0;
    }
    // The texts are short (codes, words): a hash unit by unit with a final mix
    // spreads them over the low bits at a few instructions a character.
    static size_t hash(QStringView key)
    {
        std::uint64_t value = 0xCBF29CE484222325u;
        for (const QChar c : key)
            value = (value ^ c.unicode()) * 0x100000001B3u;
        value ^= value >> 32;
        value *= 0xD6E8FEB86659FD93u;
        return size_t(value ^ value >> 32);
    }

    std::vector<quint32> m_slots;  // a number + 1, or 0 when free
    size_t m_used = 0;
};

}  // namespace engine
