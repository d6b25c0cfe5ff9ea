/*
 * Keeps a list of distinct keys in the order they were marked and stores it as a JSON object with
 * one array under "k". The array order carries the age of the keys, so the oldest are still the
 * first to go after a reload.
 */
#include "app/catalog/not_items.h"

namespace app {

NotItems NotItems::fromJson(const platform::Json &document)
{
    NotItems marked;
    if (!document.is_object())
        return marked;
    const auto keys = document.find("k");
    if (keys == document.end() || !keys->is_array())
        return marked;
    for (const platform::Json &key : *keys) {
        const QString text = platform::textForm(key);
        if (!marked.m_keys.contains(text))
            marked.m_keys.append(text);
    }
    return marked;
}

platform::Json NotItems::toJson() const
{
    platform::Json keys = platform::Json::array();
    for (const QString &key : m_keys)
        keys.push_back(platform::toUtf8(key));
    return {{"k", std::move(keys)}};
}

void NotItems::set(const QString &key, bool on)
{
    // Removing first moves a key that is already marked to the newest end instead of listing it
    // twice.
    m_keys.removeAll(key);
    if (on)
        m_keys.append(key);
    // Cuts the whole excess from the front, since fromJson accepts a list of any length.
    if (m_keys.size() > limit)
        m_keys.remove(0, m_keys.size() - limit);
}

}  // namespace app
