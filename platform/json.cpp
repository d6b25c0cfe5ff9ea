/*
 * Turns JSON values into Qt text and reads object members leniently: a missing key gives empty
 * text or false, not an exception.
 */
#include "platform/json.h"

namespace platform {

std::string toUtf8(QStringView text)
{
    return text.toUtf8().toStdString();
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QByteArray encodeJson(const Json &value)
{
    // The false keeps non-ASCII letters unescaped; dump's default error handler would throw on
    // malformed UTF-8.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString textForm(const Json &value)
{
    // Encoding a string would add quotes and escapes.
    if (value.is_string())
        return fromUtf8(value.get_ref<const std::string &>());
    return QString::fromUtf8(encodeJson(value));
}

QString textAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? QString() : textForm(*found);
}

bool flagAt(const Json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(key);
    // get<bool> throws on other types, so the type is checked first: 1 and "true" give false.
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace platform
