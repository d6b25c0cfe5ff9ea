#include "app/app_state.h"

#include "app/account/company_settings_p.h"
#include "app/catalog/desktop_import.h"
#include "app/catalog/erp_import_p.h"
#include "app/storage/files.h"
#include "app/system/desktop_settings_p.h"
#include "app/system/logo.h"
#include "platform/background_work.h"
#include "platform/lifetime_guard.h"

namespace app {

namespace {

bool isEmptyDocument(const platform::Json &document)
{
    return document.empty();
}

// The list under the key as the document of an id set; none when it is no list.
std::optional<platform::Json> idsFrom(const platform::Json &config, const char *key)
{
    const auto found = config.find(key);
    if (found == config.end() || !found->is_array())
        return std::nullopt;
    return platform::Json{{"ids", *found}};
}

}  // namespace

QCoro::Task<> AppState::migrateOnFirstRun()
{
    const platform::Guard guard(this);
    if (!isEmptyDocument(m_storage.readJson(QStringLiteral("settings")))
        || !isEmptyDocument(m_storage.readJson(QStringLiteral("migrated"))))
        co_return;
    try {
        QCoro::Task<std::optional<DesktopImport>> reading = desktopImport();
        std::optional<DesktopImport> found = co_await guard(std::move(reading));
        if (!found)
            co_return;
        QCoro::Task<> importing = importDesktop(std::move(*found));
        co_await guard(std::move(importing));
    } catch (const std::exception &) {
        // Start-up goes on; while nothing says "migrated", the next start tries again.
    }
}

// Everything is read and checked before the first write; the files and the
// secrets go first, then every document with "migrated" in one transaction, so
// a failure before it leaves the documents as they were and the next start
// tries again, and after it the migration never runs a second time.
QCoro::Task<> AppState::importDesktop(DesktopImport input)
{
    const platform::Guard guard(this);
    Settings settings = desktopSettings(input.config);

    struct Checked {
        std::optional<QByteArray> logo;
        QList<std::pair<DesktopFile, ImportCount>> files;
    };
    QCoro::Task<Checked> checking = platform::inBackground([input] {
        Checked checked;
        if (input.logo) {
            try {
                checked.logo = prepareLogo(*input.logo);
            } catch (const std::exception &) {
                // An unreadable logo stays behind; the rest is taken over.
            }
        }
        for (const DesktopFile &file : input.files) {
            try {
                checked.files.append({file, countImport(file.kind, file.bytes)});
            } catch (const std::exception &) {
                // A workbook that does not import is skipped.
            }
        }
        return checked;
    });
    const Checked checked = co_await guard(std::move(checking));

    FileReplacements files;
    const std::optional<QString> folder = m_storage.supportDir();
    for (const auto &[file, count] : checked.files) {
        const QString kind = erpName(file.kind);
        if (folder)
            files.emplace_back(*folder + u'/' + erpFileName(file.kind), file.bytes);
        settings.fileNames.insert(kind, fileNameOfPath(file.path));
        settings.fileCounts.insert(kind, count.records);
        settings.filePaths.insert(kind, file.path);
        settings.fileCounts.insert(kind + QStringLiteral("_time"), file.modified);
        if (file.kind == ErpFile::items)
            settings.demo = false;
    }
    if (folder && checked.logo)
        files.emplace_back(*folder + QStringLiteral("/logo.png"), *checked.logo);
    QCoro::Task<> staging = stageFiles(files);
    co_await guard(std::move(staging));
    QCoro::Task<> committing = commitStagedFiles(files);
    co_await guard(std::move(committing));

    // Written again by a retry, so they go before the documents that end it.
    for (auto secret = input.secrets.cbegin(); secret != input.secrets.cend(); ++secret) {
        if (secret->isEmpty())
            continue;
        co_await guard(m_storage.setSecret(secret.key(), *secret));
    }

    QList<std::pair<QString, platform::Json>> documents;
    documents.emplace_back(QStringLiteral("settings"), storedSettings(settings, m_companySettings).document);
    if (input.learned && input.learned->is_object())
        documents.emplace_back(QStringLiteral("learned"), *input.learned);
    if (input.senders && input.senders->is_object())
        documents.emplace_back(QStringLiteral("senders"), *input.senders);
    if (std::optional<platform::Json> sent = idsFrom(input.config, "exported"))
        documents.emplace_back(QStringLiteral("sent"), std::move(*sent));
    if (std::optional<platform::Json> read = idsFrom(input.config, "read_ids"))
        documents.emplace_back(QStringLiteral("read"), std::move(*read));
    documents.emplace_back(
        QStringLiteral("migrated"),
        platform::Json{{"from", "Brevanto"},
                       {"at", platform::toUtf8(clock().now().toLocalTime().toString(Qt::ISODateWithMs))}});
    QCoro::Task<> writing = m_storage.writeJsons(std::move(documents));
    co_await guard(std::move(writing));
    m_settings = std::move(settings);
}

}  // namespace app
