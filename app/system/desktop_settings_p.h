#pragma once

#include "app/storage/settings.h"

#include <nlohmann/json.hpp>

namespace app {

// The settings that the older program's "config.json" gives, the rest at
// their defaults. A value of the wrong type keeps its default; a port that
// is no number too.
Settings desktopSettings(const nlohmann::ordered_json &config);

}  // namespace app
