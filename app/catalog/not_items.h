#pragma once

#include "platform/json.h"

#include <QString>
#include <QStringList>

namespace app {

// The mail lines the clerk marked as not an item, as norm keys, oldest first.
class NotItems {
public:
    // At most this many keys are kept; marking one more drops the oldest.
    static constexpr qsizetype limit = 2000;

    // A missing or malformed document is an empty list; entries that are not
    // text count as their text form, repeated keys once.
    static NotItems fromJson(const platform::Json &document);
    platform::Json toJson() const;

    const QStringList &keys() const { return m_keys; }
    bool contains(const QString &key) const { return m_keys.contains(key); }
    // Marks the key as the newest, or unmarks it.
    void set(const QString &key, bool on);

private:
    QStringList m_keys;
};

}  // namespace app
