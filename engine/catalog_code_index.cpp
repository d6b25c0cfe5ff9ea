#include "engine/catalog_code_index_p.h"

#include "engine/catalog.h"

#include <QVarLengthArray>
#include <algorithm>
#include <bit>

namespace engine {

namespace {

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

CodeIndex::CodeIndex(const QList<Item> &items)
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
    m_slots.assign(std::bit_ceil(size_t(items.size()) * 2 + 2), 0);
    for (qsizetype at = 0; at < items.size(); ++at) {
        const Item &item = items[at];
        QVarLengthArray<QString, codeCount> itemKeys;
        for (quint8 which = 0; which < codeCount; ++which) {
            const QString &code = codeOf(item, which);
            QString key = Catalog::codeKey(code);
            const bool hasDigit = std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            if (key.size() < 3 || !hasDigit || itemKeys.contains(key))
                continue;
            const quint32 group = groupOf(key, quint32(at), key == code ? which : ownKey, items);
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
    for (size_t g = 0; g < counts.size(); ++g) {
        m_groups[g].first = first;
        nextActive[g] = first;
        nextInactive[g] = first + counts[g].active;
        first += counts[g].active + counts[g].inactive;
    }
    m_groups.push_back({0, 0, first, 0});
    m_positions.resize(first);
    for (const Entry &entry : entries) {
        quint32 &next = items[entry.at].active() ? nextActive[entry.group] : nextInactive[entry.group];
        m_positions[next++] = entry.at;
    }
}

QStringView CodeIndex::keyOf(const Group &group, const QList<Item> &items) const
{
    const QStringView text = group.source == ownKey ? QStringView(m_ownKeys) : codeOf(items[group.keyAt], group.source);
    return text.sliced(group.source == ownKey ? group.keyAt : 0, group.keyLength);
}

size_t CodeIndex::slotOf(QStringView key, const QList<Item> &items) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = qHash(key) & mask;
    while (m_slots[slot] != 0 && keyOf(m_groups[m_slots[slot] - 1], items) != key)
        slot = (slot + 1) & mask;
    return slot;
}

quint32 CodeIndex::groupOf(QStringView key, quint32 at, quint8 source, const QList<Item> &items)
{
    const size_t slot = slotOf(key, items);
    if (m_slots[slot] != 0)
        return m_slots[slot] - 1;
    Group group{at, quint32(key.size()), 0, source};
    if (source == ownKey) {
        group.keyAt = quint32(m_ownKeys.size());
        m_ownKeys += key;
    }
    m_groups.push_back(group);
    m_slots[slot] = quint32(m_groups.size());
    // At most three quarters full, so that a probe ends soon.
    if (m_groups.size() * 4 > m_slots.size() * 3) {
        m_slots.assign(m_slots.size() * 2, 0);
        for (size_t g = 0; g < m_groups.size(); ++g)
            m_slots[slotOf(keyOf(m_groups[g], items), items)] = quint32(g + 1);
    }
    return quint32(m_groups.size() - 1);
}

std::span<const qsizetype> CodeIndex::find(QStringView key, const QList<Item> &items) const
{
    const quint32 group = m_slots[slotOf(key, items)];
    if (group == 0)
        return {};
    const qsizetype *const positions = m_positions.data();
    return {positions + m_groups[group - 1].first, positions + m_groups[group].first};
}

}  // namespace engine
