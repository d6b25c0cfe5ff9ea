#pragma once

#include "engine/learned_store.h"

#include <nlohmann/json.hpp>

namespace engine {

// The storage documents of the learned memory, both read and written whole and
// in their own order.

// "learned": {scope: {normalised line: item code}}. Reading takes every line and
// code as text (a value that is not text becomes its JSON text) and skips a scope
// whose value is not an object. Start-up reads the document from its text
// without this value in between; this reading is its reference.
nlohmann::ordered_json learnedToJson(const Store::Learned &learned);
Store::Learned learnedFromJson(const nlohmann::ordered_json &document);

// "senders": {sender key: {"code", "name"}}. Reading takes "code" and "name" as
// text (missing or null as empty) and skips an entry that is not an object.
nlohmann::ordered_json sendersToJson(const Store::Senders &senders);
Store::Senders sendersFromJson(const nlohmann::ordered_json &document);

}  // namespace engine
