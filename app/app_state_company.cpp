/*
 * Brings a company's configuration (settings, secrets, logo, items and customers) into this
 * installation, and writes one out for another. Configurations arrive as text, as a shipped asset,
 * as files dropped in the support folder or from the account service, and they meet in
 * applyCompanyConfig, which checks the content before it changes anything. The texts are opened
 * with the company key kept as a secret, so that key has to be stored before they are imported.
 * Small stored documents remember which shipped files and which account revision were applied and
 * which files were refused. After a configuration from the account, m_companyReconnectPending
 * tells the mail side to rebuild its sources.
 */
#include "app/account/account_client.h"
#include "app/account/company_config.h"
#include "app/account/company_settings_p.h"
#include "app/app_state.h"
#include "app/catalog/erp_import_p.h"
#include "app/storage/files.h"
#include "app/storage/shared_job_p.h"
#include "app/storage/translation.h"
#include "app/storage/write_gate_p.h"
#include "app/system/error_text.h"
#include "app/system/logo.h"
#include "engine/format_error.h"
#include "platform/background_work.h"
#include "platform/crypto.h"
#include "platform/lifetime_guard.h"

namespace app {

namespace {

// The key and company id that open the company's signed files, as one JSON text.
QString companyKeySecret()
{
    return QStringLiteral("company_key");
}

// Refused files already reported, by the SHA-256 of their text, so that each is
// reported once however often it is tried again.
QString refusedDocument()
{
    return QStringLiteral("refused_config");
}
// The newest entries are kept. With 53 reported, the first 3 are cut off and 50 stay; a file whose
// entry was cut is reported again if it is still refused.
constexpr qsizetype refusedKept = 50;

// What a configuration carries, read and checked before any of it is laid over.
struct CheckedFile {
    ErpFile kind;
    QString name;
    QByteArray bytes;
    ImportCount count;
};
// Holds the results of the work that can refuse a configuration: the prepared logo and the counted
// files, items before customers.
struct CheckedConfig {
    std::optional<QByteArray> logo;
    QList<CheckedFile> files;
};

// Runs on a worker before the first change. Whatever prepareLogo or countImport throws therefore
// leaves settings, secrets and files as they were.
CheckedConfig checkConfig(const CompanyConfig &config)
{
    CheckedConfig checked;
    if (config.logo)
        checked.logo = prepareLogo(*config.logo);
    // The pieces per box are never the company's: they follow the items the clerk imports.
    for (const ErpFile kind : {ErpFile::items, ErpFile::customers}) {
        // The outer loop sets the order, whatever order the configuration has. Entries under other
        // keys are passed over, and of two entries with the same key the first one counts.
        for (const auto &[key, file] : config.files) {
            if (key == erpName(kind)) {
                checked.files.append({kind, file.name, file.bytes, countImport(kind, file.bytes)});
                break;
            }
        }
    }
    return checked;
}

// A missing key or a value that is not a list gives an empty list, which is what the first start
// finds before anything has been recorded.
QStringList textsOf(const platform::Json &document, const char *key)
{
    QStringList texts;
    const auto list = document.find(key);
    if (list != document.end() && list->is_array())
        for (const auto &element : *list)
            texts.append(platform::textForm(element));
    return texts;
}

platform::Json textsJson(const QStringList &texts)
{
    platform::Json list = platform::Json::array();
    for (const QString &text : texts)
        list.push_back(platform::toUtf8(text));
    return list;
}

std::string localTimeText(const platform::Clock &clock)
{
    return platform::toUtf8(clock.now().toTimeZone(clock.timeZone()).toString(Qt::ISODate));
}

// The key map's JSON text; empty when there is none.
CompanyKey companyKeyOf(QByteArrayView keys)
{
    // Text that is not JSON is treated like an empty document, so a damaged secret reads as no key
    // instead of throwing.
    return companyKeyFrom(platform::parseJson(keys).value_or(platform::Json()));
}

// Either bundledKey or droppedPath is filled, and importPendingConfig goes by that after applying:
// a shipped file is recorded as done, a dropped one is removed.
struct PendingConfig {
    QString name;
    QString text;
    // The shipped file's key in "bundled", or the dropped file's path.
    QString bundledKey;
    QString droppedPath;
};

}  // namespace

// Reads back the name that applyCompanyConfig recorded last; empty as long as no configuration has
// been applied.
QString AppState::companyConfigFrom() const
{
    const platform::Json company = m_storage.readJson(QStringLiteral("company"));
    const auto name = company.find("c");
    return name == company.end() ? QString() : platform::textForm(*name);
}

// An empty key deletes the stored one. Any other must decode from base64url to exactly an AES
// key's length, and is refused before the stored key is touched. The text form is stored, together
// with the company id, in the JSON that companyKeyOf reads.
QCoro::Task<> AppState::setCompanyKey(QString key, QString companyId)
{
    key = key.trimmed();
    if (key.isEmpty()) {
        co_await m_storage.setSecret(companyKeySecret(), std::nullopt);
        co_return;
    }
    const std::optional<QByteArray> bytes = platform::fromBase64Url(key.toLatin1());
    if (!bytes || bytes->size() != platform::aesKeyBytes)
        throw platform::AppError(QStringLiteral("Το κλειδί της εταιρείας δεν είναι έγκυρο."));
    const platform::Json stored = {{"k", platform::toUtf8(key)}, {"c", platform::toUtf8(companyId.trimmed())}};
    co_await m_storage.setSecret(companyKeySecret(), QString::fromUtf8(platform::encodeJson(stored)));
}

// Opens the text on a worker and hands the result to applyCompanyConfig. An opening that throws
// has changed nothing.
QCoro::Task<QString> AppState::importCompanyConfig(QString text)
{
    const platform::Guard guard(this);
    // No stored secret becomes an empty text and so an empty key; whether the text can be opened
    // without one is decided in openCompanyConfig.
    const std::optional<QString> stored = co_await guard(m_storage.secret(companyKeySecret()));
    const CompanyKey keys = companyKeyOf(stored.value_or(QString()).toUtf8());
    // Copied out here so that the worker does not reach into this object's members.
    const QByteArray signingKey = m_services.makerService.configSigningKey;
    auto opening =
        platform::inBackground([text, keys, signingKey] { return openCompanyConfig(text, keys, signingKey); });
    CompanyConfig config = co_await guard(std::move(opening));
    QCoro::Task<QString> applying = applyCompanyConfig(std::move(config));
    co_return co_await guard(std::move(applying));
}

// Returns the summary for the user, a line for the company and one for each file. After the check,
// the settings change in memory first and are saved near the end, because keepImport goes on
// changing them in between.
QCoro::Task<QString> AppState::applyCompanyConfig(CompanyConfig config)
{
    const platform::Guard guard(this);
    auto checking = platform::inBackground([config] { return checkConfig(config); });
    CheckedConfig checked = co_await guard(std::move(checking));

    // Collects over several configurations: a later one replaces the values of its own keys and
    // leaves those an earlier one set.
    for (auto entry = config.settings.begin(); entry != config.settings.end(); ++entry)
        m_companySettings[entry.key()] = entry.value();
    m_settings = Settings::fromJson(withCompanySettings(m_settings.toJson(), config.settings));
    for (const auto &[name, value] : config.secrets) {
        // Names that isConfigSecret does not know are skipped silently, so a configuration cannot
        // overwrite other secrets, such as the company key, unless they are listed there.
        if (!isConfigSecret(name))
            continue;
        co_await guard(m_storage.setSecret(name, value));
    }
    if (checked.logo) {
        co_await guard(m_storage.writeLogo(checked.logo));
        m_logo = checked.logo;
    }
    QStringList summary{i18n::trf(QStringLiteral("Ρυθμίσεις της εταιρείας «{0}»"), config.company)};
    for (CheckedFile &file : checked.files) {
        // The line is built before the next statement moves the count away.
        summary.append(i18n::tr(erpLabel(file.kind)) + QStringLiteral(": ") + countText(file.kind, file.count));
        // For items this also deletes the stored boxes file and ends the demo, as with an import
        // by hand, so the clerk has to import the pieces per box again.
        co_await guard(keepImport(file.kind, std::move(file.name), std::move(file.bytes), std::move(file.count)));
    }
    platform::Json applied = {{"c", platform::toUtf8(config.company)}, {"at", localTimeText(clock())}};
    co_await guard(m_storage.writeJson(QStringLiteral("company"), std::move(applied)));
    co_await guard(saveSettings(m_settings));
    if (!checked.files.isEmpty())
        co_await guard(loadCatalog());
    co_return summary.join(QLatin1Char('\n'));
}

QCoro::Task<> AppState::syncCompanyConfig(AccountSession session)
{
    const platform::Guard guard(this);
    QCoro::Task<> syncing = m_companySync->run([this, session] { return syncCompanyConfigOnce(session); });
    co_await guard(std::move(syncing));
    // Outside the synchronisation, whose reconnect would start a refresh that
    // waits for it. Inside start-up or a refresh the mail sources are rebuilt
    // once that ends instead, and inside a restore, which holds the write gate
    // closed that the refresh would wait at, once the restore has opened it.
    if (!m_companyReconnectPending || m_loading || m_writeGate->isClosed())
        co_return;
    // Cleared before the wait, so that a second caller arriving during the save does not reconnect
    // once more.
    m_companyReconnectPending = false;
    co_await guard(saveSettings(m_settings, /*reconnect*/ true));
}

// Asks for the revision first and fetches the whole configuration when it differs from the
// recorded one. No revision, or no configuration behind it, ends the step without a change.
QCoro::Task<> AppState::syncCompanyConfigOnce(AccountSession session)
{
    const platform::Guard guard(this);
    const std::shared_ptr<KolvAccountClient> client = accountClient();
    try {
        const std::optional<qint64> revision = co_await guard(client->currentConfigRevision(session));
        if (!revision)
            co_return;
        const platform::Json recorded = m_storage.readJson(QStringLiteral("kolv_config"));
        const auto recordedRevision = recorded.find("revision");
        // Compared as optionals: a recorded value that revisionOf cannot read does not equal the
        // present revision, and the configuration is fetched again.
        if (recordedRevision != recorded.end() && revisionOf(*recordedRevision) == revision)
            co_return;
        const std::optional<RemoteConfig> remote = co_await guard(client->currentConfig(session));
        if (!remote)
            co_return;
        CompanyConfig config = companyConfigFromJson(remote->payload);
        // Secrets never come this way.
        config.secrets.clear();
        const QString company = config.company;
        co_await guard(applyCompanyConfig(std::move(config)));
        // The revision recorded is the one that came with the configuration. If 7 was answered
        // above and 8 was published before the fetch, 8 is applied and 8 is recorded.
        platform::Json record = {
            {"revision", remote->revision}, {"customer", platform::toUtf8(company)}, {"at", localTimeText(clock())}};
        co_await guard(m_storage.writeJson(QStringLiteral("kolv_config"), std::move(record)));
        m_companyReconnectPending = true;
    } catch (const std::exception &) {
        // Nothing recorded: the next account step tries again.
    }
}

// The shipped key replaces a stored one that differs from it, in the key or in the company id. An
// asset that is absent, unreadable or without a key leaves the stored one alone.
QCoro::Task<> AppState::keepShippedCompanyKey()
{
    const platform::Guard guard(this);
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await guard(read(m_services.companyAssets + QStringLiteral("/key.json")));
    } catch (const std::exception &) {
        // An unreadable asset is no key.
    }
    if (!bytes)
        co_return;
    const std::optional<QString> stored = co_await guard(m_storage.secret(companyKeySecret()));
    const CompanyKey shipped = companyKeyOf(*bytes);
    // An equal key is not written again, which spares a write to the secret store at each start.
    if (shipped.key.isEmpty() || shipped == companyKeyOf(stored.value_or(QString()).toUtf8()))
        co_return;
    try {
        co_await guard(setCompanyKey(shipped.key, shipped.companyId));
    } catch (const std::exception &) {
        // A key that is no key opens nothing: the refused files say so.
    }
}

// Gathers the shipped configuration and the dropped ones, then applies them one by one, so that a
// refused file does not hold up those after it. Refusals reach the user as one notice at the end.
QCoro::Task<> AppState::importPendingConfig()
{
    const platform::Guard guard(this);
    QStringList done = textsOf(m_storage.readJson(QStringLiteral("bundled")), "done");
    QList<PendingConfig> pending;
    if (!m_services.companyAssets.isEmpty()) {
        // Has to come before the imports below, which read the company key from the secret store.
        co_await guard(keepShippedCompanyKey());
        std::optional<QByteArray> shipped;
        try {
            shipped = co_await guard(read(m_services.companyAssets + QStringLiteral("/config.bvconf")));
        } catch (const std::exception &) {
            // An unreadable asset is no configuration.
        }
        const QString text = shipped ? QString::fromUtf8(*shipped).trimmed() : QString();
        // The last 40 characters stand for the whole text: of 1000 characters, those from 960 on;
        // a text of 30 is its own key. A newly shipped file with another ending is thus applied
        // once, and the same file is not applied at each start.
        const QString key = text.size() <= 40 ? text : text.right(40);
        if (!text.isEmpty() && !done.contains(key))
            pending.append({QStringLiteral("company/config.bvconf"), text, key, {}});
    }
    if (const std::optional<QString> folder = m_storage.supportDir()) {
        const QList<FileEntry> files = co_await guard(list(*folder));
        for (const FileEntry &file : files) {
            // Compared in lower case, so a name ending in .BVCONF is found as well.
            if (!file.name.toLower().endsWith(QStringLiteral(".bvconf")))
                continue;
            const QString path = *folder + QLatin1Char('/') + file.name;
            std::optional<QByteArray> bytes;
            try {
                bytes = co_await guard(read(path));
            } catch (const std::exception &) {}
            // A file that could not be read is left in the folder and tried again at the next
            // start.
            if (bytes)
                pending.append({file.name, QString::fromUtf8(*bytes), {}, path});
        }
    }

    QStringList reported = textsOf(m_storage.readJson(refusedDocument()), "files");
    // The list grows only in the loop below, so comparing sizes afterwards tells whether it has to
    // be written.
    const qsizetype reportedBefore = reported.size();
    QStringList notices;
    for (const PendingConfig &config : pending) {
        std::exception_ptr failure;
        try {
            QCoro::Task<QString> importing = importCompanyConfig(config.text);
            co_await guard(std::move(importing));
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        if (failure) {
            // Kept for the next start, when a company key may have been set.
            const QString fingerprint = QString::fromLatin1(platform::sha256(config.text.toUtf8()).toHex());
            // The fingerprint follows the content and not the name: the same text stays quiet at
            // later starts, while an edited file that is refused again is reported anew.
            if (!reported.contains(fingerprint)) {
                reported.append(fingerprint);
                notices.append(i18n::trf(QStringLiteral("Το αρχείο ρυθμίσεων «{0}» δεν εφαρμόστηκε: {1}"), config.name,
                                         shownMessage(failure)));
            }
            continue;
        }
        try {
            if (!config.bundledKey.isEmpty()) {
                done.append(config.bundledKey);
                platform::Json bundled = {{"done", textsJson(done)}};
                co_await guard(m_storage.writeJson(QStringLiteral("bundled"), std::move(bundled)));
            } else {
                // Writing nullopt removes the dropped file, which is what keeps it from being
                // applied twice.
                co_await guard(write(config.droppedPath, std::nullopt));
            }
        } catch (const std::exception &) {
            // Applied all the same; the file is applied again at the next start.
        }
    }
    if (reported.size() != reportedBefore) {
        platform::Json document = {
            {"files", textsJson(reported.mid(std::max<qsizetype>(0, reported.size() - refusedKept)))}};
        co_await guard(m_storage.writeJson(refusedDocument(), std::move(document)));
    }
    if (!notices.isEmpty()) {
        m_configNotice = notices.join(QLatin1Char('\n'));
        notify();
    }
}

// Builds the text from the settings, the stored items and customers, and the logo. Passwords and
// keys kept as secrets are not read here, so they are not part of it.
QCoro::Task<QString> AppState::exportCompanyConfig(QString customer)
{
    const platform::Guard guard(this);
    customer = customer.trimmed();
    if (customer.isEmpty())
        throw engine::FormatError(QStringLiteral("Γράψτε το όνομα του πελάτη."));
    platform::Json settings = platform::Json::object();
    const platform::Json all = m_settings.toJson();
    for (auto entry = all.begin(); entry != all.end(); ++entry) {
        const QString key = platform::fromUtf8(entry.key());
        // Leaves out what belongs to this installation alone, and settings whose name suggests a
        // secret.
        if (!isInstallationSetting(key) && !looksSecret(key))
            settings[entry.key()] = entry.value();
    }
    QList<std::pair<QString, ConfigFile>> files;
    for (const ErpFile kind : {ErpFile::items, ErpFile::customers}) {
        std::optional<QByteArray> bytes;
        try {
            // A file that cannot be read is left out of the export instead of ending it; the same
            // goes for the logo below.
            bytes = co_await guard(m_storage.readFile(kind));
        } catch (const std::exception &) {}
        if (bytes)
            files.append({erpName(kind), {m_settings.fileNames.value(erpName(kind), erpFileName(kind)), *bytes}});
    }
    std::optional<QByteArray> logo;
    try {
        logo = co_await guard(m_storage.readLogo());
    } catch (const std::exception &) {}
    co_return companyConfigText(customer, settings, files, logo);
}

// No bytes means removing the logo. The picture is prepared before anything is written, so one
// that prepareLogo refuses leaves the present logo in place.
QCoro::Task<> AppState::setLogo(std::optional<QByteArray> bytes)
{
    const platform::Guard guard(this);
    std::optional<QByteArray> prepared;
    if (bytes) {
        auto preparing = platform::inBackground([bytes = std::move(*bytes)] { return prepareLogo(bytes); });
        prepared = co_await guard(std::move(preparing));
    }
    // Stored first and shown afterwards: if the write throws, m_logo still matches what is on
    // disk.
    co_await guard(m_storage.writeLogo(prepared));
    m_logo = std::move(prepared);
    notify();
}

}  // namespace app
