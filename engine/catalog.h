#pragma once

#include "engine/catalog_item.h"
#include "engine/catalog_per_box.h"
#include "engine/fuzzy_score.h"
#include "engine/xlsx_reader.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <iterator>
#include <memory>
#include <optional>

namespace engine {

class CodeIndex;
class PositionSlots;
struct NumberedWords;

// Some of a catalog's items, in a fixed order, read in place. The view and its
// iterators stay valid while the catalog lives.
class ItemsView {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Item;
        using difference_type = qsizetype;
        using pointer = const Item *;
        using reference = const Item &;

        Iterator() = default;
        Iterator(const QList<Item> *items, const qsizetype *position) : m_items(items), m_position(position) {}
        const Item &operator*() const { return (*m_items)[*m_position]; }
        const Item *operator->() const { return &**this; }
        Iterator &operator++()
        {
            ++m_position;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++m_position;
            return was;
        }
        bool operator==(const Iterator &other) const { return m_position == other.m_position; }

    private:
        const QList<Item> *m_items = nullptr;
        const qsizetype *m_position = nullptr;
    };

    ItemsView() = default;
    ItemsView(const QList<Item> &items, const qsizetype *positions, qsizetype count)
        : m_items(&items)
        , m_positions(positions)
        , m_count(count)
    {}

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const Item &operator[](qsizetype i) const { return (*m_items)[m_positions[i]]; }
    Iterator begin() const { return {m_items, m_positions}; }
    Iterator end() const { return {m_items, m_positions + m_count}; }

private:
    const QList<Item> *m_items = nullptr;
    const qsizetype *m_positions = nullptr;
    qsizetype m_count = 0;
};

// The long product words of the active items, for correcting misspelt words.
struct Vocabulary {
    QSet<QString> words;                // all-capital words of at least 4 letters
    QHash<QChar, QStringList> byFirst;  // first letter → its words, sorted by code unit
};

// Boxes and pieces of an order line; none where they cannot be told.
struct BoxesPieces {
    std::optional<double> boxes;
    std::optional<double> pieces;

    bool operator==(const BoxesPieces &) const = default;
};

// The products of the ERP items export with their indexes. A catalog never
// changes once built: every derived text, index and the vocabulary are made at
// load, so the UI thread and a background worker share one object. A change of
// pieces per box gives a new catalog.
class Catalog {
public:
    // Throws FormatError when the code or name column is missing.
    static std::shared_ptr<const Catalog> fromSheet(const Sheet &sheet);
    static std::shared_ptr<const Catalog> fromItems(QList<Item> items);

    // Every item in file order; a code on several rows gives several items.
    const QList<Item> &items() const { return m_items; }
    // The item of a code (the last row of that code), or null.
    const Item *byCode(const QString &code) const;
    // The active items in file order.
    ItemsView active() const { return view(m_active); }
    // The cname of every active item, index for index with active().
    const Choices &activeNames() const { return *m_activeNames; }
    // The items with this codeKey among their four codes, active items first.
    ItemsView codeIndex(const QString &key) const;
    const Vocabulary &vocab() const { return m_vocab; }

    // The key a code is indexed and looked up by: its norm without spaces (A-12 → A12).
    static QString codeKey(const QString &code);

    // A new catalog in which every known code of the map has that many pieces
    // per box; unknown codes, and values that are no finite number above 0, are
    // passed over.
    std::shared_ptr<const Catalog> applyPerBox(const PerBoxMap &perBox) const;

    // Boxes and pieces for a quantity text in the unit "ΚΙΒ" or "ΤΕΜ", rounded
    // to two decimals.
    BoxesPieces boxesPieces(const QString &code, QStringView qty, QStringView unit) const;

    // At most limit items for the pickers: those whose search text holds every
    // word of the canonical query, in catalog order, then (when fewer than 15)
    // fuzzy matches of the canonical names.
    QList<Item> search(QStringView query, qsizetype limit, bool activeOnly = true) const;

    // The nearest active item by name for an inactive item, or null.
    const Item *activeAlternative(const QString &code) const;

private:
    Catalog() = default;
    // With the words of each item's cname when the items' keys numbered
    // them already, item by item, so that the names are not split again.
    static std::shared_ptr<const Catalog> fromItems(QList<Item> items, std::optional<NumberedWords> canonicalNames);
    // Where the item of a code is in m_items.
    std::optional<qsizetype> positionOf(QStringView code) const;
    ItemsView view(const QList<qsizetype> &positions) const
    {
        return {m_items, positions.constData(), positions.size()};
    }

    // The indexes hold positions in m_items, so that a copy shares them.
    QList<Item> m_items;
    QList<qsizetype> m_everyPosition;
    std::shared_ptr<const PositionSlots> m_byCode;  // item positions by code
    QList<qsizetype> m_active;
    std::shared_ptr<const CodeIndex> m_codeIndex;
    std::shared_ptr<const Choices> m_names;        // cname of every item
    std::shared_ptr<const Choices> m_activeNames;  // cname of every active item
    Vocabulary m_vocab;
};

}  // namespace engine
