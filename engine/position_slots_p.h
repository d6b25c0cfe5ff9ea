#pragma once

#include <QStringView>
#include <QtGlobal>
#include <bit>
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
        size_t slot = qHash(key) & mask;
        while (m_slots[slot] != 0 && textOf(m_slots[slot] - 1) != key)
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
    std::vector<quint32> m_slots;  // a number + 1, or 0 when free
    size_t m_used = 0;
};

}  // namespace engine
