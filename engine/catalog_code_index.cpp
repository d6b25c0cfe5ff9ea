/*
 * Groups item positions by code key so that a lookup returns one contiguous run. The constructor
 * first gives each distinct key a group number and counts its active and inactive items, then
 * turns the counts into start offsets and drops each position into place. Lookups compare keys
 * through keyOf, which reads the text from an item's code or from m_ownKeys, so the same item
 * codes must be supplied at lookup as at building.
 */
#include "engine/catalog_code_index_p.h"

#include "engine/catalog.h"

#include <QVarLengthArray>
#include <algorithm>

namespace engine {

namespace {

// These numbers are stored as a group's source, so they must stay below ownKey.
const QString &codeOf(const Item &item, quint8 which)
{
    switch (which) {
    case 0:
        return item.code();
    case 1:
        return item.aux();
    case 2:
        return item.factory();
    default:
        return item.barcode();
    }
}

constexpr quint8 codeCount = 4;

}  // namespace

CodeIndex::CodeIndex(const QList<Item> &items) : m_slots(size_t(items.size()))
{
    // Grouped by key in a first pass that counts, so that no key is sorted.
    struct Entry {
        quint32 group;
        quint32 at;
    };
    struct Count {
        quint32 active = 0;
        quint32 inactive = 0;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(items.size()) * 2);
    std::vector<Count> counts;
    for (qsizetype at = 0; at < items.size(); ++at) {
        const Item &item = items[at];
        // The keys this item has given so far; a key shared by two of its codes lists the item
        // once.
        QVarLengthArray<QString, codeCount> itemKeys;
        for (quint8 which = 0; which < codeCount; ++which) {
            const QString &code = codeOf(item, which);
            // Most items lack some of their codes, which give no key.
            if (code.isEmpty())
                continue;
            QString key = Catalog::codeKey(code);
            const bool hasDigit = std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            // "A-1" becomes A1, too short to index, and a key such as ABC is passed over for want
            // of a digit.
            if (key.size() < 3 || !hasDigit || itemKeys.contains(key))
                continue;
            const quint32 group = groupOf(key, quint32(at), key == code ? which : ownKey, items);
            // New groups are numbered in sequence, so a number equal to the size of counts means a
            // group just added; counts and m_groups grow in step.
            if (group == counts.size())
                counts.emplace_back();
            ++(item.active() ? counts[group].active : counts[group].inactive);
            entries.push_back({group, quint32(at)});
            itemKeys.append(std::move(key));
        }
    }
    std::vector<quint32> nextActive(counts.size());
    std::vector<quint32> nextInactive(counts.size());
    quint32 first = 0;
    // If group 0 has 2 active and 1 inactive items, its active ones start at 0, its inactive ones
    // at 2, and group 1 starts at 3.
    for (size_t g = 0; g < counts.size(); ++g) {
        m_groups[g].first = first;
        nextActive[g] = first;
        nextInactive[g] = first + counts[g].active;
        first += counts[g].active + counts[g].inactive;
    }
    // find reads the start of the following group as its end, so the last real group needs this
    // one after it.
    m_groups.push_back({0, 0, first, 0});
    m_positions.resize(first);
    // Entries were made in file order, so each half of a group fills in file order.
    for (const Entry &entry : entries) {
        quint32 &next = items[entry.at].active() ? nextActive[entry.group] : nextInactive[entry.group];
        m_positions[next++] = entry.at;
    }
}

QStringView CodeIndex::keyOf(const Group &group, const QList<Item> &items) const
{
    const QStringView text = group.source == ownKey ? QStringView(m_ownKeys) : codeOf(items[group.keyAt], group.source);
    // keyAt is an offset only for m_ownKeys; otherwise it is an item position and the key is the
    // code from its first character.
    return text.sliced(group.source == ownKey ? group.keyAt : 0, group.keyLength);
}

quint32 CodeIndex::groupOf(QStringView key, quint32 at, quint8 source, const QList<Item> &items)
{
    const auto textOf = [&](quint32 group) { return keyOf(m_groups[group], items); };
    const size_t slot = m_slots.slotOf(key, textOf);
    if (m_slots.holds(slot))
        return m_slots.at(slot);
    Group group{at, quint32(key.size()), 0, source};
    if (source == ownKey) {
        group.keyAt = quint32(m_ownKeys.size());
        m_ownKeys += key;
    }
    // The group goes in before its number is put in the table, because textOf looks the number up
    // in m_groups.
    m_groups.push_back(group);
    m_slots.put(slot, quint32(m_groups.size() - 1), textOf);
    return quint32(m_groups.size() - 1);
}

std::span<const qsizetype> CodeIndex::find(QStringView key, const QList<Item> &items) const
{
    // The key is compared as given, so it must already be in codeKey form.
    const size_t slot = m_slots.slotOf(key, [&](quint32 group) { return keyOf(m_groups[group], items); });
    if (!m_slots.holds(slot))
        return {};
    const quint32 group = m_slots.at(slot);
    const qsizetype *const positions = m_positions.data();
    return {positions + m_groups[group].first, positions + m_groups[group + 1].first};
}

}  // namespace engine
