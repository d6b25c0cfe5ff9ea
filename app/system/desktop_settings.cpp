/*
 * Translates a config object with its own key names into Settings. It builds an intermediate JSON
 * object under the keys Settings reads, first by plain copying and then by deriving the mail kind,
 * the pylon group, the AI choices and the second mailbox, and lets Settings::fromJson make the
 * result.
 */
#include "app/system/desktop_settings_p.h"

#include "platform/json.h"

#include <utility>

namespace app {

namespace {

using platform::Json;

// Null stands both for an absent key and for a parent that is no object, so lookups can be nested
// without tests between them. It is static because a reference is returned.
const Json &at(const Json &object, const char *key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

bool isFilledText(const Json &value)
{
    return value.is_string() && !value.get_ref<const std::string &>().empty();
}

// The value in its text form; the fallback when it is absent or null.
std::string textOr(const Json &value, const char *fallback)
{
    return value.is_null() ? std::string(fallback) : platform::toUtf8(platform::textForm(value));
}

// Any other source, an absent one included, counts as outlook.
QString mailKindOf(const Json &source)
{
    if (source == "imap")
        return QStringLiteral("imap");
    if (source == "m365")
        return QStringLiteral("microsoft");
    return QStringLiteral("outlook");
}

}  // namespace

Settings desktopSettings(const Json &config)
{
    // Same-typed values are copied under their new keys, and Settings reads
    // the rest back to their defaults.
    Json settings = Json::object();
    // The left name is the key in Settings, the right one the key in config.
    const std::pair<const char *, const char *> copied[] = {
        {"days", "days"},
        {"outlookFolder", "outlook_folder"},
        {"imapProvider", "imap_provider"},
        {"imapHost", "imap_host"},
        {"imapPort", "imap_port"},
        {"imapUser", "imap_user"},
        {"imapFolder", "imap_folder"},
        {"msClientId", "m365_client_id"},
        {"msAccount", "m365_account"},
        {"msFolderId", "m365_folder"},
        {"msFolderName", "m365_folder_name"},
        {"sharedDomains", "shared_domains"},
        {"markRead", "mark_read"},
        {"emailPane", "email_pane"},
        {"theme", "theme"},
        {"onlyOrders", "only_orders2"},
        {"localThink", "local_think"},
        {"relayUrl", "relay_url"},
        {"companyName", "company_name"},
        {"logoWatermark", "logo_watermark"},
        {"outDir", "out_dir"},
    };
    for (const auto &[setting, key] : copied) {
        if (config.contains(key))
            settings[setting] = config[key];
    }
    settings["mailKind"] = platform::toUtf8(mailKindOf(at(config, "mail_source")));

    Json pylon = Json::object();
    for (const auto &[key, value] : config.items()) {
        // rfind with position 0 looks at the start of the key alone. The password stays out of the
        // settings; the other values become text, so 5 turns into "5" and null into an empty text.
        if (key.rfind("pylon_", 0) == 0 && key != "pylon_password")
            pylon[key] = textOr(value, "");
    }
    settings["pylon"] = std::move(pylon);

    const Json &provider = at(config, "ai_provider");
    // Needs config to be an object, since value throws on other types. "local" wins over whatever
    // cloud_provider says.
    settings["aiProvider"] = provider == "local" ? Json("local") : config.value("cloud_provider", Json("claude"));
    Json models = Json::object();
    for (const char *id : {"claude", "gemini", "openai"}) {
        const Json &model = at(config, (std::string("ai_model_") + id).c_str());
        if (isFilledText(model))
            models[id] = model;
    }
    settings["aiModels"] = std::move(models);
    // The two switches carry over only when config shows AI in use: with ocr_enabled true but no
    // provider and no key, aiOcr is still false.
    const bool usedAi =
        provider == "local" || provider == "cloud" || provider == "claude" || isFilledText(at(config, "ocr_api_key"));
    settings["aiOcr"] = usedAi ? at(config, "ocr_enabled") : Json(false);
    settings["aiAssistant"] = usedAi ? at(config, "assistant_enabled") : Json(false);

    const Json &second = at(config, "mail2");
    // enabled has to be the boolean true; 1 or "true" leaves the second mailbox out, as does an
    // empty user.
    if (at(second, "enabled") == true && isFilledText(at(second, "imap_user"))) {
        settings["mail2"] = true;
        settings["mail2Provider"] = textOr(at(second, "imap_provider"), "Gmail");
        settings["mail2Host"] = textOr(at(second, "imap_host"), "imap.gmail.com");
        settings["mail2User"] = textOr(at(second, "imap_user"), "");
        settings["mail2Folder"] = textOr(at(second, "imap_folder"), "INBOX");
        const Json &port = at(second, "imap_port");
        // Going through the text form lets 993 and "993" give the same port.
        settings["mail2Port"] = port.is_null() ? defaultImapPort : portFromText(platform::textForm(port));
    }
    return Settings::fromJson(settings);
}

}  // namespace app
