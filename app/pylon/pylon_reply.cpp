/*
 * Searches JSON of unknown shape for a value by its key or for a list of objects. Both searches
 * walk the tree recursively and use containerIn to open texts that hold JSON themselves;
 * pylonMessage runs the key search for several names in turn. The depth left falls by one at each
 * level, opened texts included, and at zero a branch counts as empty. Results are copies, because
 * a parsed inner text lives no longer than the call that opened it.
 */
#include "app/pylon/pylon_reply_p.h"

#include "platform/code_points.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// A text that may hold a list or an object; other JSON texts hold no member.
std::optional<platform::Json> containerIn(const platform::Json &text)
{
    // The reference throws for anything but a string, so callers test is_string first.
    const std::string &utf8 = text.get_ref<const std::string &>();
    // Most texts are names and codes: their first character tells at once.
    const auto first = std::find_if(utf8.begin(), utf8.end(), [](char c) { return !std::isspace(uchar(c)); });
    // A non-ASCII first byte is let through because it may begin a space, such as the no-break
    // space, that trimming removes below.
    if (first == utf8.end() || (uchar(*first) < 0x80 && *first != '[' && *first != '{'))
        return std::nullopt;
    const QString trimmed = platform::fromUtf8(utf8).trimmed();
    if (!trimmed.startsWith(u'[') && !trimmed.startsWith(u'{'))
        return std::nullopt;
    return platform::parseJson(trimmed.toUtf8());
}

// False is not blank, nor are the texts "0" and " "; 0.0 is, as it compares equal to 0.
bool isBlankValue(const platform::Json &value)
{
    return value.is_null() || (value.is_string() && value.get_ref<const std::string &>().empty())
           || (value.is_number() && value == 0);
}

std::optional<platform::Json> findAt(const platform::Json &node, QStringView key, int depth)
{
    if (depth <= 0)
        return std::nullopt;
    if (node.is_string()) {
        const std::optional<platform::Json> inner = containerIn(node);
        return inner ? findAt(*inner, key, depth - 1) : std::nullopt;
    }
    if (node.is_object()) {
        // Two passes, so that a near member beats a deeper one: {"a":{"msg":"x"},"msg":"y"} gives
        // y for msg. A blank match does not end the search.
        for (const auto &[name, value] : node.items()) {
            if (!isBlankValue(value) && platform::fromUtf8(name).compare(key, Qt::CaseInsensitive) == 0)
                return value;
        }
        for (const auto &[name, value] : node.items()) {
            if (std::optional<platform::Json> found = findAt(value, key, depth - 1))
                return found;
        }
        return std::nullopt;
    }
    if (node.is_array()) {
        for (const platform::Json &element : node) {
            if (std::optional<platform::Json> found = findAt(element, key, depth - 1))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<platform::Json> rowsAt(const platform::Json &node, int depth)
{
    if (depth <= 0)
        return std::nullopt;
    if (node.is_string()) {
        const std::optional<platform::Json> inner = containerIn(node);
        return inner ? rowsAt(*inner, depth - 1) : std::nullopt;
    }
    // A mixed list is not taken but searched: [1,[{"a":1}]] gives the inner list. An empty list
    // passes the test and ends the search, even if a filled one follows.
    if (node.is_array()
        && std::all_of(node.begin(), node.end(), [](const platform::Json &element) { return element.is_object(); }))
        return node;
    if (node.is_array() || node.is_object()) {
        for (const platform::Json &value : node) {
            if (std::optional<platform::Json> found = rowsAt(value, depth - 1))
                return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<platform::Json> pylonFind(const platform::Json &reply, QStringView key)
{
    return findAt(reply, key, pylonSearchDepth);
}

QString pylonMessage(const platform::Json &reply)
{
    // The order is a ranking over the whole reply: a deeply nested error beats a message at the
    // top. A value that is no text, or blank, passes the turn to the next key.
    for (const QStringView key : {u"error", u"errormessage", u"message", u"msg", u"result"}) {
        const std::optional<platform::Json> value = pylonFind(reply, key);
        if (value && value->is_string()) {
            const QString text = platform::fromUtf8(value->get_ref<const std::string &>()).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return platform::firstCodePoints(QString::fromUtf8(platform::encodeJson(reply)), 500);
}

std::optional<platform::Json> pylonRows(const platform::Json &reply)
{
    return rowsAt(reply, pylonSearchDepth);
}

}  // namespace app
