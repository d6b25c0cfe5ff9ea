/*
 * Lenient lookup of members in JSON replies, so that a chain of lookups can run through absent
 * levels without checks in between. The list and object readers share one helper and hand out
 * references into the caller's JSON, or to a static empty value.
 */
#include "ai/reply_fields_p.h"

namespace ai {

namespace {

// The result is a reference, so both the object and the fallback must outlive its use; the callers
// pass function-level statics for the fallback.
const platform::Json &memberOf(const platform::Json &object, const char *key, bool (platform::Json::*isShape)() const,
                               const platform::Json &empty)
{
    if (!object.is_object())
        return empty;
    const auto found = object.find(key);
    return found != object.end() && ((*found).*isShape)() ? *found : empty;
}

}  // namespace

const platform::Json &listMember(const platform::Json &object, const char *key)
{
    static const platform::Json empty = platform::Json::array();
    return memberOf(object, key, &platform::Json::is_array, empty);
}

const platform::Json &objectMember(const platform::Json &object, const char *key)
{
    static const platform::Json empty = platform::Json::object();
    return memberOf(object, key, &platform::Json::is_object, empty);
}

QString textMember(const platform::Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    // A number or another non-null value is turned into text here, not counted as empty.
    return found == object.end() || found->is_null() ? QString() : platform::textForm(*found);
}

}  // namespace ai
