#pragma once

#include "engine/catalog_item.h"
#include "engine/position_slots_p.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <span>
#include <vector>

namespace engine {

// The items of each code key: a key's items lie together in one list of
// positions, active items first, each group in file order. A key that is an
// item's code as written is read from that item, so only the other keys are
// texts of the index's own; a catalog's index is a few flat arrays, which a
// copy of the catalog shares with the items it was built from.
class CodeIndex {
public:
    explicit CodeIndex(const QList<Item> &items);

    // The positions of the key's items in items, which must hold the same
    // codes as those the index was built from.
    std::span<const qsizetype> find(QStringView key, const QList<Item> &items) const;

private:
    // Where a key's text is: code `source` of item `keyAt`, or m_ownKeys from
    // keyAt when source is ownKey.
    struct Group {
        quint32 keyAt = 0;
        quint32 keyLength = 0;
        quint32 first = 0;  // in m_positions; the next group's first ends it
        quint8 source = 0;
    };
    static constexpr quint8 ownKey = 4;

    QStringView keyOf(const Group &group, const QList<Item> &items) const;
    // The group of a key, added when it is new.
    quint32 groupOf(QStringView key, quint32 at, quint8 source, const QList<Item> &items);

    std::vector<Group> m_groups;  // and one that ends the last
    PositionSlots m_slots;        // groups by key
    std::vector<qsizetype> m_positions;
    QString m_ownKeys;
};

}  // namespace engine
