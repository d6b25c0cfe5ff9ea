#pragma once

#include <QHash>
#include <QList>
#include <utility>

namespace engine {

// A map that iterates in insertion order; assigning to an existing key keeps its
// place. Both containers are implicitly shared, so a copy costs two reference
// counts and each copy detaches on its first change, whatever thread makes it.
template <typename Key, typename Value>
class InsertionOrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const Key &key) const { return m_index.contains(key); }

    // The value stored under the key, nullptr when there is none.
    const Value *find(const Key &key) const
    {
        const auto position = m_index.constFind(key);
        return position == m_index.cend() ? nullptr : &m_entries[*position - 1].second;
    }

    // The value under the key, appended default-constructed when absent. One
    // look-up: a slot of the index just made holds 0, which no entry's place
    // plus one is.
    Value &operator[](const Key &key)
    {
        qsizetype &place = m_index[key];
        if (place == 0) {
            m_entries.append(Entry{key, Value{}});
            place = m_entries.size();
        }
        return m_entries[place - 1].second;
    }

    void insert(const Key &key, Value value) { (*this)[key] = std::move(value); }

    void reserve(qsizetype size)
    {
        m_entries.reserve(size);
        m_index.reserve(size);
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const InsertionOrderedMap &other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<Key, qsizetype> m_index;  // key → its place in m_entries, plus one
};

}  // namespace engine
