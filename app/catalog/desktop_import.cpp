/*
 * Collects what an older installation left in the user's roaming folder: settings, secrets, data
 * files, logo and learned data. Everything hangs on config.json, which names the data files and
 * holds the protected values; without it there is no import. The protected values are opened
 * together in a single PowerShell run. A data file, logo or learned document that cannot be read
 * is left out and does not stop the rest.
 */
#include "app/catalog/desktop_import.h"

#include "app/storage/files.h"
#include "platform/atomic_file.h"
#include "platform/json.h"
#include "platform/powershell_script.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace app {

namespace {

using platform::Json;

// The older program's protected values and the secrets they become; the
// oldest configurations kept the Claude key as "ocr_api_key".
struct ProtectedValue {
    // The name the value gets in the import. It can differ from the key, because two mailboxes
    // both use "imap_password".
    const char *secret;
    const char *key;
    const char *inside = nullptr;  // the object holding the key, when not the top level
    const char *fallback = nullptr;
};
// The second entry, for example, reads "imap_password" inside the object "mail2" and delivers it
// as "imap2_password".
const ProtectedValue protectedValues[] = {
    {"imap_password", "imap_password"},
    {"imap2_password", "imap_password", "mail2"},
    {"relay_key", "relay_key"},
    {"pylon_password", "pylon_password"},
    {"ai_key_claude", "ai_key_claude", nullptr, "ocr_api_key"},
    {"ai_key_gemini", "ai_key_gemini"},
    {"ai_key_openai", "ai_key_openai"},
};

const std::pair<ErpFile, const char *> filePathKeys[] = {
    {ErpFile::items, "items_file"}, {ErpFile::boxes, "boxes_file"}, {ErpFile::customers, "customers_file"}};

// Reads "[A-Za-z]:…", UNC ("\\server\share") and rooted names as absolute;
// anything else lies in the data folder, whichever separator it uses.
QString oldPath(const QString &folder, const QString &name)
{
    // With the data folder D, "C:\lists\items.xlsx" stays as it is, while "lists\items.xlsx"
    // becomes D/lists/items.xlsx.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch() || name.startsWith(u'\\') || name.startsWith(u'/'))
        return name;
    return QDir(folder).filePath(QString(name).replace(u'\\', u'/'));
}

// A Windows path that this system would take as relative names nothing here.
QCoro::Task<std::optional<QByteArray>> readOldFile(QString path)
{
    if (!QDir::isAbsolutePath(path))
        co_return std::nullopt;
    // Any failure to read counts as a missing file, so one locked or damaged file does not end the
    // import.
    try {
        QCoro::Task<std::optional<QByteArray>> reading = read(path);
        co_return co_await std::move(reading);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Json>> readOldJson(QString folder, QString name)
{
    QCoro::Task<std::optional<QByteArray>> reading = readOldFile(oldPath(folder, name));
    const std::optional<QByteArray> bytes = co_await std::move(reading);
    // A missing file and one whose text does not parse give the same empty result.
    co_return bytes ? platform::parseJson(*bytes) : std::nullopt;
}

// A missing value is empty; one that is not text is taken in its text form.
QString valueText(const Json &object, const char *key)
{
    // Covers the null that protectedText passes on when the inner object is missing.
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found == object.end() ? QString() : platform::textForm(*found);
}

QString protectedText(const Json &config, const ProtectedValue &value)
{
    const auto inside = value.inside ? config.find(value.inside) : config.end();
    // The conditional yields a temporary, which the const reference keeps alive until the function
    // ends.
    const Json &holder = value.inside ? (inside == config.end() ? Json() : *inside) : config;
    // The older key is used when the newer one is missing or null, not when it is an empty text.
    // The check with contains must come first, since [] on a const object requires the member to
    // exist.
    if (value.fallback && (!holder.contains(value.key) || holder[value.key].is_null()))
        return valueText(holder, value.fallback);
    return valueText(holder, value.key);
}

// Reads its JSON object from the file named by its one argument, so that no
// value is ever part of the script's text.
const char unprotectScript[] = R"ps(param([string]$InputPath)
[Console]::OutputEncoding = [System.Text.Encoding]::UTF8
Add-Type -AssemblyName System.Security
$values = Get-Content -LiteralPath $InputPath -Raw -Encoding UTF8 | ConvertFrom-Json
$plain = @{}
foreach ($property in $values.PSObject.Properties) {
  try {
    $bytes = [Convert]::FromBase64String([string]$property.Value)
    $open = [System.Security.Cryptography.ProtectedData]::Unprotect($bytes, $null, [System.Security.Cryptography.DataProtectionScope]::CurrentUser)
    $plain[$property.Name] = [System.Text.Encoding]::UTF8.GetString($open)
  } catch {}
}
$plain | ConvertTo-Json -Compress
)ps";

}  // namespace

std::optional<QString> oldDataDir()
{
    const QString roaming = qEnvironmentVariable("APPDATA");
    // A relative value would be resolved against the working directory, so it counts as none.
    if (roaming.isEmpty() || !QDir::isAbsolutePath(roaming))
        return std::nullopt;
    return QDir(roaming).filePath(QStringLiteral("Brevanto"));
}

QCoro::Task<QMap<QString, QString>> dpapiUnprotect(QMap<QString, QString> values)
{
    Json kept = Json::object();
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        // Empty values are not sent to the script, and when none are left PowerShell is not
        // started at all.
        if (!value->isEmpty())
            kept[platform::toUtf8(value.key())] = platform::toUtf8(*value);
    }
    if (kept.empty())
        co_return {};
    // Held until the function ends, because the folder is deleted with this object and the script
    // reads its input from there.
    const std::unique_ptr<QTemporaryDir> folder = platform::privateTempFolder();
    const QString input = folder->filePath(QStringLiteral("values.json"));
    // The values are written as they came, still in their protected form.
    platform::writeFileAtomically(input, platform::encodeJson(kept));
    platform::PowerShellScript script{QStringLiteral("unprotect.ps1"),
                                      QByteArray(unprotectScript),
                                      {QStringLiteral("-NonInteractive")},
                                      {QDir::toNativeSeparators(input)},
                                      std::chrono::seconds(60)};
    QCoro::Task<platform::ProcessOutcome> running = platform::runPowerShell(std::move(script), folder->path());
    const platform::ProcessOutcome outcome = co_await std::move(running);
    // PowerShell ran: what it could not open is missing from its answer.
    const std::optional<Json> answer = platform::parseJson(outcome.output.trimmed());
    // A value that could not be opened is absent from the result, just like one that was empty. An
    // answer that is not a JSON object gives an empty map.
    QMap<QString, QString> plain;
    if (!answer || !answer->is_object())
        co_return plain;
    for (const auto &[name, text] : answer->items()) {
        if (text.is_string())
            plain.insert(QString::fromStdString(name), platform::textForm(text));
    }
    co_return plain;
}

QCoro::Task<std::optional<DesktopImport>> desktopImport()
{
    const std::optional<QString> folder = oldDataDir();
    if (!folder)
        co_return std::nullopt;
    QCoro::Task<std::optional<Json>> readingConfig = readOldJson(*folder, QStringLiteral("config.json"));
    const std::optional<Json> config = co_await std::move(readingConfig);
    // The check for an object also lets protectedText search the configuration without testing it
    // again.
    if (!config || !config->is_object())
        co_return std::nullopt;
    DesktopImport found;
    found.config = *config;
    QMap<QString, QString> protectedTexts;
    // Inserted under the new secret name, which the script uses as the property name and returns,
    // so the answer can be taken over as it is.
    for (const ProtectedValue &value : protectedValues)
        protectedTexts.insert(QString::fromLatin1(value.secret), protectedText(*config, value));
    QCoro::Task<QMap<QString, QString>> unprotecting = dpapiUnprotect(std::move(protectedTexts));
    found.secrets = co_await std::move(unprotecting);
    for (const auto &[kind, key] : filePathKeys) {
        const QString name = valueText(*config, key);
        // A file that was never configured is skipped, as is one that can no longer be read.
        if (name.isEmpty())
            continue;
        // Remembered where it lies, so that the start-up check of changed files finds it.
        const QString path = oldPath(*folder, name);
        QCoro::Task<std::optional<QByteArray>> reading = readOldFile(path);
        std::optional<QByteArray> bytes = co_await std::move(reading);
        if (!bytes)
            continue;
        const QDateTime modified = QFileInfo(path).lastModified();
        // A file time that cannot be had is stored as 0.
        found.files.append({kind, path, std::move(*bytes), modified.isValid() ? modified.toMSecsSinceEpoch() : 0});
    }
    QCoro::Task<std::optional<QByteArray>> readingLogo =
        readOldFile(oldPath(*folder, QStringLiteral("branding\\logo.png")));
    found.logo = co_await std::move(readingLogo);
    QCoro::Task<std::optional<Json>> readingLearned = readOldJson(*folder, QStringLiteral("learned.json"));
    found.learned = co_await std::move(readingLearned);
    QCoro::Task<std::optional<Json>> readingSenders = readOldJson(*folder, QStringLiteral("customers_by_email.json"));
    found.senders = co_await std::move(readingSenders);
    co_return found;
}

}  // namespace app
