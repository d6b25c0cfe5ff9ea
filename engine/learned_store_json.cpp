/*
 * Converts the two learned tables to ordered JSON objects and back, one member per entry, with
 * text passing between QString and UTF-8. Writing goes through objectOf, nested for scopes and
 * their lines. Reading passes member values through textOf, so a code of another type still yields
 * text, and a document that is not an object yields an empty table.
 */
#include "engine/learned_store_json.h"

namespace engine {

namespace {

using nlohmann::ordered_json;

QString textOf(const ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (value.is_null())
        return {};
    // Gives compact text, such as 12 or true. The replace handler substitutes invalid UTF-8 in
    // nested strings, where the default one would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

Store::Lines linesOf(const ordered_json &lines)
{
    Store::Lines read;
    read.reserve(qsizetype(lines.size()));
    for (const auto &[line, code] : lines.items())
        read.insert(QString::fromStdString(line), textOf(code));
    return read;
}

// An object of as many members as the map has entries, each at the end and
// without the search for its key that operator[] makes (the map's keys are
// unique), which made writing a large memory quadratic in its size.
template <typename Map, typename ValueOf>
ordered_json objectOf(const Map &map, ValueOf valueOf)
{
    ordered_json object = ordered_json::object();
    ordered_json::object_t &members = object.get_ref<ordered_json::object_t &>();
    members.reserve(std::size_t(map.size()));
    for (const auto &[key, value] : map)
        members.emplace_back(key.toStdString(), valueOf(value));
    return object;
}

}  // namespace

ordered_json learnedToJson(const Store::Learned &learned)
{
    return objectOf(learned, [](const Store::Lines &lines) {
        return objectOf(lines, [](const QString &code) { return ordered_json(code.toStdString()); });
    });
}

Store::Learned learnedFromJson(const ordered_json &document)
{
    Store::Learned learned;
    if (!document.is_object())
        return learned;
    learned.reserve(qsizetype(document.size()));
    // A scope holding an empty object is still inserted, with no lines.
    for (const auto &[scope, lines] : document.items())
        if (lines.is_object())
            learned.insert(QString::fromStdString(scope), linesOf(lines));
    return learned;
}

ordered_json sendersToJson(const Store::Senders &senders)
{
    return objectOf(senders, [](const Customer &customer) { return customer.toJson(); });
}

Store::Senders sendersFromJson(const ordered_json &document)
{
    Store::Senders senders;
    if (!document.is_object())
        return senders;
    for (const auto &[key, value] : document.items()) {
        if (!value.is_object())
            continue;
        // value() throws on anything but an object, which the test above rules out. A missing
        // member falls back to null, which textOf turns into empty text.
        const Customer customer{textOf(value.value("code", ordered_json())),
                                textOf(value.value("name", ordered_json()))};
        senders.insert(QString::fromStdString(key), customer);
    }
    return senders;
}

}  // namespace engine
