#pragma once

#include "platform/json.h"

#include <QString>

// Reading the members of the providers' replies: a member that is missing or of
// another shape counts as empty, so that a reply with a member more or less
// still reads.
namespace ai {

const platform::Json &listMember(const platform::Json &object, const char *key);
const platform::Json &objectMember(const platform::Json &object, const char *key);
// The member in text form; empty when it is missing or null.
QString textMember(const platform::Json &object, const char *key);

}  // namespace ai
