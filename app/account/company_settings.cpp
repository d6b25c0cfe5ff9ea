/*
 * Keeps company-managed settings apart from the user's document. On reading, withCompanySettings
 * lays the company object over the document; on saving, storedSettings takes those keys out again,
 * so the keys of the company object decide where a setting is stored.
 */
#include "app/account/company_settings_p.h"

#include "platform/json.h"

namespace app {

using Json = nlohmann::ordered_json;

Json companySettingsFrom(const std::optional<QString> &secret)
{
    const std::optional<Json> json = platform::parseJson(secret.value_or(QStringLiteral("{}")).toUtf8());
    return json && json->is_object() ? *json : Json::object();
}

QString companySettingsText(const Json &companySettings)
{
    if (!companySettings.is_object() || companySettings.empty())
        return {};
    return QString::fromStdString(companySettings.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json withCompanySettings(Json document, const Json &companySettings)
{
    if (!document.is_object())
        document = Json::object();
    if (companySettings.is_object()) {
        for (auto company = companySettings.begin(); company != companySettings.end(); ++company)
            document[company.key()] = company.value();
    }
    return document;
}

StoredSettings storedSettings(const Settings &settings, Json companySettings)
{
    Json document = settings.toJson();
    if (!companySettings.is_object())
        companySettings = Json::object();
    // A document {a: 1, b: 2} with company settings {b: 9, c: 3} becomes {a: 1} and {b: 2, c: 3}.
    // The value is moved out before the erase, which ends the iterator's validity.
    for (auto company = companySettings.begin(); company != companySettings.end(); ++company) {
        const auto current = document.find(company.key());
        if (current == document.end())
            continue;
        company.value() = std::move(*current);
        document.erase(current);
    }
    return {std::move(document), std::move(companySettings)};
}

}  // namespace app
