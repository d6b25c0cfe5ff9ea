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
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

}  // namespace

ordered_json learnedToJson(const Store::Learned &learned)
{
    ordered_json document = ordered_json::object();
    for (const auto &[scope, lines] : learned) {
        ordered_json &scopeLines = document[scope.toStdString()] = ordered_json::object();
        for (const auto &[line, code] : lines)
            scopeLines[line.toStdString()] = code.toStdString();
    }
    return document;
}

Store::Learned learnedFromJson(const ordered_json &document)
{
    Store::Learned learned;
    if (!document.is_object())
        return learned;
    for (const auto &[scope, lines] : document.items()) {
        if (!lines.is_object())
            continue;
        Store::Lines &scopeLines = learned[QString::fromStdString(scope)];
        for (const auto &[line, code] : lines.items())
            scopeLines.insert(QString::fromStdString(line), textOf(code));
    }
    return learned;
}

ordered_json sendersToJson(const Store::Senders &senders)
{
    ordered_json document = ordered_json::object();
    for (const auto &[key, customer] : senders)
        document[key.toStdString()] = customer.toJson();
    return document;
}

Store::Senders sendersFromJson(const ordered_json &document)
{
    Store::Senders senders;
    if (!document.is_object())
        return senders;
    for (const auto &[key, value] : document.items()) {
        if (!value.is_object())
            continue;
        const Customer customer{textOf(value.value("code", ordered_json())),
                                textOf(value.value("name", ordered_json()))};
        senders.insert(QString::fromStdString(key), customer);
    }
    return senders;
}

}  // namespace engine
