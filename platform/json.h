#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Stored and sent JSON: keeps the order of keys and tells 993 from 993.0.
using Json = nlohmann::ordered_json;

std::string toUtf8(QStringView text);
QString fromUtf8(std::string_view text);

// Arrays and objects nested deeper than this make a text no valid JSON here:
// whatever later walks a value recursively (comparing, copying, encoding it)
// must never run out of stack on outside input (a worker thread, or the main
// thread on Windows, has 1 MB).
inline constexpr int jsonDepthLimit = 256;

// The value of a JSON text; none when the text is not valid JSON or nests
// deeper than jsonDepthLimit. Every reader of JSON goes through here. Linear in
// the size of the text, also for objects of many members; a key that comes
// twice keeps its first place and its last value.
std::optional<Json> parseJson(QByteArrayView text);

// The compact JSON text of a value, keys in their order, whole and fractional
// numbers as they were. Never throws: text that is not valid UTF-8 gets U+FFFD.
QByteArray encodeJson(const Json &value);

// The value as a user sees it: a string as it is, anything else (number, flag,
// null, list, object) as its JSON text, so 12 and 12.0 stay apart.
QString textForm(const Json &value);

// The text form of the object's key; empty when the value is no object, or the
// key is missing or null.
QString textAt(const Json &object, const char *key);

// True only when the object's key holds the value true.
bool flagAt(const Json &object, const char *key);

}  // namespace platform
