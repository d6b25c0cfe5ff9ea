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
        return position == m_index.cend() ? nullptr : &m_entries[*position].second;
    }

    // The value under the key, appended default-constructed when absent.
    Value &operator[](const Key &key)
    {
        const auto position = m_index.constFind(key);
        if (position != m_index.cend())
            return m_entries[*position].second;
        m_index.insert(key, m_entries.size());
        m_entries.append(Entry{key, Value{}});
        return m_entries.last().second;
    }

    void insert(const Key &key, Value value) { (*this)[key] = std::move(value); }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const InsertionOrderedMap &other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<Key, qsizetype> m_index;
};

}  // namespace engine
