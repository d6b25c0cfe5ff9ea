#pragma once

// What the relay page's save stores: the trimmed address and, for the key, a
// new one, none (the stored one stays) or the empty text (deleted with the address).
#include <QString>

#include <optional>

namespace ui {

struct RelaySave {
    QString url;
    std::optional<QString> key;

    bool operator==(const RelaySave &) const = default;
};

inline RelaySave relaySaveOf(const QString &address, const QString &typedKey)
{
    const QString url = address.trimmed();
    if (url.isEmpty())
        return {QString(), QString()};
    const QString key = typedKey.trimmed();
    return {url, key.isEmpty() ? std::nullopt : std::optional<QString>(key)};
}

}  // namespace ui
