/*
 * Opens, reads and writes a company's configuration. A signed text goes through openCompanyConfig
 * in a fixed order: whitespace out, signature checked, payload decrypted, company id compared, and
 * only then companyConfigFromJson picks out what may enter the result. Two name lists steer that
 * choice: a secret enters only if it is listed, a setting enters unless it is listed.
 * companyConfigText goes the other way and writes plain JSON, neither signed nor encrypted.
 */
#include "app/account/company_config.h"

#include "platform/crypto.h"
#include "platform/errors.h"

#include <QStringList>

namespace app {

namespace {

const QString &notValid()
{
    static const QString text = QStringLiteral("Το αρχείο ρυθμίσεων δεν είναι έγκυρο ή έχει αλλοιωθεί.");
    return text;
}

const QString &otherCompany()
{
    static const QString text = QStringLiteral("Το αρχείο ρυθμίσεων είναι για άλλη εταιρεία.");
    return text;
}

QByteArray base64Of(const platform::Json &value, const QString &what)
{
    // Decoding is strict: a character outside the Base64 alphabet fails instead of being skipped,
    // so a damaged entry is reported by its name rather than read as different bytes. Empty text
    // is valid and gives empty bytes.
    auto decoded =
        QByteArray::fromBase64Encoding(platform::textForm(value).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw platform::AppError(QStringLiteral("Οι ρυθμίσεις της εταιρείας έχουν χαλασμένο αρχείο «{0}»."), {what});
    return std::move(decoded.decoded);
}

}  // namespace

bool isConfigSecret(const QString &name)
{
    static const QStringList allowed{QStringLiteral("imap_password"), QStringLiteral("imap2_password"),
                                     QStringLiteral("relay_key"),     QStringLiteral("pylon_password"),
                                     QStringLiteral("ai_key_claude"), QStringLiteral("ai_key_gemini"),
                                     QStringLiteral("ai_key_openai")};
    return allowed.contains(name);
}

bool isInstallationSetting(const QString &key)
{
    static const QStringList own{QStringLiteral("salesName"), QStringLiteral("fileNames"), QStringLiteral("fileCounts"),
                                 QStringLiteral("demo")};
    return own.contains(key);
}

CompanyConfig companyConfigFromJson(const platform::Json &json)
{
    CompanyConfig config;
    if (!json.is_object())
        return config;
    config.company = platform::textAt(json, "c");
    if (const auto settings = json.find("settings"); settings != json.end() && settings->is_object()) {
        config.settings = *settings;
        // erase returns the entry after the removed one, so the loop header must not advance as
        // well; it would skip a key after each removal.
        for (auto key = config.settings.begin(); key != config.settings.end();)
            key = isInstallationSetting(platform::fromUtf8(key.key())) ? config.settings.erase(key) : std::next(key);
    }
    if (const auto secrets = json.find("secrets"); secrets != json.end() && secrets->is_object()) {
        for (auto secret = secrets->begin(); secret != secrets->end(); ++secret) {
            const QString name = platform::fromUtf8(secret.key());
            const QString value = platform::textForm(secret.value());
            // An unlisted name or an empty value is passed over without an error, so the rest of
            // the configuration is still read.
            if (isConfigSecret(name) && !value.isEmpty())
                config.secrets.append({name, value});
        }
    }
    if (const auto files = json.find("files"); files != json.end() && files->is_object()) {
        for (auto file = files->begin(); file != files->end(); ++file) {
            if (!file.value().is_object())
                continue;
            const QString key = platform::fromUtf8(file.key());
            const auto name = file.value().find("name");
            const auto data = file.value().find("data");
            // An entry "items" without a name becomes "items.xlsx", and one without data gets
            // empty bytes; only data that fails to decode throws.
            ConfigFile read{name == file.value().end() ? key + QStringLiteral(".xlsx") : platform::textForm(*name),
                            data == file.value().end() ? QByteArray() : base64Of(*data, key)};
            config.files.append({key, std::move(read)});
        }
    }
    // Empty text leaves the logo unset, which matches what companyConfigText writes when there is
    // no logo.
    if (const auto logo = json.find("logo");
        logo != json.end() && logo->is_string() && !logo->get<std::string>().empty())
        config.logo = base64Of(*logo, QStringLiteral("logo"));
    return config;
}

bool verifySignature(const QString &text, const QString &signature, const QByteArray &publicKey)
{
    // The signature covers the encoded text, not the bytes it stands for, so it can be checked
    // before the payload is decoded. A signature that is not base64url counts as a failed check.
    const std::optional<QByteArray> signatureBytes = platform::fromBase64Url(signature.toLatin1());
    return signatureBytes && platform::ed25519Verify(publicKey, text.toUtf8(), *signatureBytes);
}

CompanyKey companyKeyFrom(const platform::Json &keys)
{
    return {platform::textAt(keys, "k").trimmed(), platform::textAt(keys, "c").trimmed()};
}

CompanyConfig openCompanyConfig(const QString &text, const CompanyKey &keys, const QByteArray &signingKey)
{
    QString token;
    // Whitespace is removed everywhere, not just at the ends, so a text wrapped over several lines
    // still verifies.
    for (const QChar character : text)
        if (!character.isSpace())
            token.append(character);
    const QStringList parts = token.split(QLatin1Char('.'));
    // The count is tested first because the later conditions index into parts. The signature is
    // tested before the company key is looked at, so an altered file gets the same message whether
    // or not a key is set.
    if (parts.size() != 3 || parts[0] != QStringLiteral("BVC1") || !verifySignature(parts[1], parts[2], signingKey))
        throw platform::AppError(notValid());
    if (keys.key.isEmpty())
        throw platform::AppError(
            QStringLiteral("Δεν έχει οριστεί το κλειδί της εταιρείας, οπότε το αρχείο ρυθμίσεων δεν ανοίγει."));
    const std::optional<QByteArray> payload = platform::fromBase64Url(parts[1].toLatin1());
    const std::optional<QByteArray> key = platform::fromBase64Url(keys.key.toLatin1());
    constexpr qsizetype shortest = platform::gcmNonceBytes + platform::gcmTagBytes;
    // The payload is the nonce followed by the encrypted data with its tag; anything shorter than
    // nonce and tag together cannot be split. A company key of the wrong length ends in the same
    // message as a file for another company.
    if (!payload || payload->size() < shortest || !key || key->size() != platform::aesKeyBytes)
        throw platform::AppError(otherCompany());
    const std::optional<QByteArray> plain =
        platform::aes256GcmOpen(*key, payload->left(platform::gcmNonceBytes), payload->mid(platform::gcmNonceBytes));
    const std::optional<platform::Json> json = plain ? platform::parseJson(*plain) : std::nullopt;
    // A failed decryption arrives here as no JSON. Decrypting is not enough by itself: the id
    // inside the payload must also equal the installation's.
    if (!json || !json->is_object() || platform::textAt(*json, "c") != keys.companyId)
        throw platform::AppError(otherCompany());
    return companyConfigFromJson(*json);
}

bool looksSecret(const QString &name)
{
    const QString lower = name.toLower();
    // Matches anywhere in the name and in either case, so "imap_password" and "accessToken" both
    // count as secret.
    for (const char *word : {"password", "secret", "token", "apikey", "api_key"})
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

QString companyConfigText(const QString &customer, const platform::Json &settings,
                          const QList<std::pair<QString, ConfigFile>> &files, const std::optional<QByteArray> &logo)
{
    platform::Json filesJson = platform::Json::object();
    for (const auto &[key, file] : files)
        filesJson[platform::toUtf8(key)] = {{"name", platform::toUtf8(file.name)},
                                            {"data", file.bytes.toBase64().toStdString()}};
    platform::Json json = platform::Json::object();
    json["schema"] = "kolv-brevanto-config-1";
    json["c"] = platform::toUtf8(customer);
    json["settings"] = settings;
    json["files"] = std::move(filesJson);
    json["logo"] = logo ? logo->toBase64().toStdString() : std::string();
    // Invalid UTF-8 is written as the replacement character; the default handler would throw and
    // no text would be produced.
    return QString::fromStdString(json.dump(1, ' ', false, platform::Json::error_handler_t::replace));
}

}  // namespace app
