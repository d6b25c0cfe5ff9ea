#pragma once

#include "engine/row.h"

#include <nlohmann/json.hpp>

namespace engine {

// The row as JSON, without its id and the totals from the catalog: what the
// analysis found, in a form that compares and prints whole.
nlohmann::ordered_json rowToJson(const Row &row);

}  // namespace engine
