#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace app {

// An insertion-ordered set of entry ids, oldest first.
class OrderedIds {
public:
    bool contains(const QString &id) const { return m_index.contains(id); }
    // Adds the id as the newest; an id already present keeps its place.
    void add(const QString &id);
    const QStringList &oldestFirst() const { return m_ids; }
    qsizetype size() const { return m_ids.size(); }

private:
    QStringList m_ids;
    QSet<QString> m_index;
};

}  // namespace app
