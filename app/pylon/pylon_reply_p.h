#pragma once

#include "platform/json.h"

#include <QString>
#include <QStringView>

#include <optional>

// Reading Pylon's replies, whose shape differs from script to script: the
// members wanted are searched for wherever they sit, also inside JSON texts.
namespace app {

// How deep a search goes, counting containers and JSON texts inside texts, so
// that a hostile reply cannot exhaust the stack.
inline constexpr int pylonSearchDepth = 64;

// The first value under the key (any case) that is not null, "" or 0: an
// object's own members before the members of its values, depth first.
std::optional<platform::Json> pylonFind(const platform::Json &reply, QStringView key);

// The reply's own message, trimmed; else its JSON text, at most 500 characters.
QString pylonMessage(const platform::Json &reply);

// The first list of objects in the reply (an empty list counts); none when
// there is none.
std::optional<platform::Json> pylonRows(const platform::Json &reply);

}  // namespace app
