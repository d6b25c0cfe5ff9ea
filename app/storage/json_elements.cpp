#include "app/storage/json_elements_p.h"

namespace app {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Past the closing quote of the string that starts at p; null when it never closes.
const char *pastString(const char *p, const char *end)
{
    for (++p; p < end; ++p) {
        if (*p == '\\')
            ++p;
        else if (*p == '"')
            return p + 1;
    }
    return nullptr;
}

// Past the value that starts at p, found by its brackets and quotes alone (the
// parser checks the value itself); null when it never ends.
const char *pastValue(const char *p, const char *end)
{
    if (*p == '"')
        return pastString(p, end);
    if (*p != '{' && *p != '[') {
        const char *start = p;
        while (p < end && !isJsonSpace(*p) && *p != ',' && *p != ']' && *p != '}')
            ++p;
        return p == start ? nullptr : p;
    }
    int depth = 0;
    while (p < end) {
        if (*p == '"') {
            p = pastString(p, end);
            if (!p)
                return nullptr;
            continue;
        }
        if (*p == '{' || *p == '[') {
            ++depth;
        } else if ((*p == '}' || *p == ']') && --depth == 0) {
            return p + 1;
        }
        ++p;
    }
    return nullptr;
}

}  // namespace

bool forEachArrayElement(QByteArrayView text, const std::function<void(QByteArrayView, platform::Json &&)> &visit)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    const auto skipSpace = [&p, end] {
        while (p < end && isJsonSpace(*p))
            ++p;
    };
    // The parser skips a byte-order mark at the start of a text; so does this.
    if (text.startsWith("\xEF\xBB\xBF"))
        p += 3;
    skipSpace();
    if (p == end || *p != '[')
        return false;
    ++p;
    skipSpace();
    if (p < end && *p == ']') {
        ++p;
        skipSpace();
        return p == end;
    }
    while (p < end) {
        const char *valueEnd = pastValue(p, end);
        if (!valueEnd)
            return false;
        const QByteArrayView element(p, valueEnd - p);
        std::optional<platform::Json> value = platform::parseJson(element);
        if (!value)
            return false;
        visit(element, std::move(*value));
        p = valueEnd;
        skipSpace();
        if (p < end && *p == ',') {
            ++p;
            skipSpace();
            continue;
        }
        if (p < end && *p == ']') {
            ++p;
            skipSpace();
            return p == end;
        }
        return false;
    }
    return false;
}

}  // namespace app
