#pragma once

#include "app/storage/settings.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

// Settings that a company configuration manages are kept apart from the user's
// document, in the secret "company_settings", and laid over it when read.
namespace app {

// The secret's text as a JSON object; absent, malformed or not an object: empty.
nlohmann::ordered_json companySettingsFrom(const std::optional<QString> &secret);

// The secret's text for the object; the empty text for an empty object.
QString companySettingsText(const nlohmann::ordered_json &companySettings);

// The document with every company value laid over it (company values win).
nlohmann::ordered_json withCompanySettings(nlohmann::ordered_json document,
                                           const nlohmann::ordered_json &companySettings);

struct StoredSettings {
    nlohmann::ordered_json document;         // the document "settings", company keys removed
    nlohmann::ordered_json companySettings;  // company keys with the values the record holds now
};

// What saving stores: a company-managed key leaves the document and keeps the
// value that the record holds now.
StoredSettings storedSettings(const Settings &settings, nlohmann::ordered_json companySettings);

}  // namespace app
