/*
 * Collects what a backup holds and puts it back. backupRecord walks three name lists and builds
 * one JSON object; restoreOf walks the same lists over such an object and checks it without
 * writing; writeRestore then takes the result and changes the storage. The check comes first so
 * that a damaged record is refused before anything is touched. A name outside the lists is neither
 * saved nor restored.
 */
#include "app/system/backup_record_p.h"

#include "app/orders/delivery_date.h"
#include "app/system/backup_file.h"
#include "app/system/program_info.h"
#include "platform/errors.h"

#include <exception>

namespace app {

namespace {

using platform::Json;

[[noreturn]] void damaged()
{
    throw platform::AppError(damagedBackupMessage());
}

// The record's object under the key; an empty one when it is absent.
const Json &objectAt(const Json &record, const char *key)
{
    // Static, because a reference to it is returned.
    static const Json none = Json::object();
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return none;
    if (!found->is_object())
        damaged();
    return *found;
}

// A missing or unreadable date gives an empty text instead of the damaged-file failure, so it does
// not stop a restore. "2026-03-05T14:30:00.000" gives "05/03/2026".
QString dateOf(const Json &record)
{
    const auto found = record.find("date");
    if (found == record.end() || !found->is_string())
        return {};
    const QDateTime made = QDateTime::fromString(platform::textForm(*found), Qt::ISODateWithMs);
    return made.isValid() ? deliveryDmy(made.date()) : QString();
}

}  // namespace

const QStringList &backupDocuments()
{
    static const QStringList names{QStringLiteral("settings"),  QStringLiteral("learned"),   QStringLiteral("senders"),
                                   QStringLiteral("sent"),      QStringLiteral("read"),      QStringLiteral("per_box"),
                                   QStringLiteral("not_items"), QStringLiteral("ocr_fixes"), QStringLiteral("company")};
    return names;
}

const QStringList &backupSecrets()
{
    static const QStringList names{
        QStringLiteral("company_settings"), QStringLiteral("imap_password"),  QStringLiteral("imap2_password"),
        QStringLiteral("ms_refresh"),       QStringLiteral("pylon_password"), QStringLiteral("relay_key"),
        QStringLiteral("ai_key_claude"),    QStringLiteral("ai_key_gemini"),  QStringLiteral("ai_key_openai")};
    return names;
}

// A name added here also affects backups made without it: their record lacks the name, and
// restoreOf turns that into deleting the file.
const QStringList &backupFiles()
{
    static const QStringList names{QStringLiteral("items.xlsx"), QStringLiteral("boxes.xlsx"),
                                   QStringLiteral("customers.xlsx"), QStringLiteral("logo.png"),
                                   QStringLiteral("stats.json")};
    return names;
}

// The storage is held by reference across the suspensions, so it must outlive the task.
QCoro::Task<Json> backupRecord(Storage &storage, QDateTime now)
{
    Json documents = Json::object();
    for (const QString &name : backupDocuments())
        documents[platform::toUtf8(name)] = storage.readJson(name);
    Json secrets = Json::object();
    for (const QString &name : backupSecrets()) {
        QCoro::Task<platform::SecretRead> reading = storage.readSecret(name);
        const platform::SecretRead read = co_await std::move(reading);
        if (read.failed)
            throw platform::AppError(
                QStringLiteral(
                    "Ο κωδικός «{0}» δεν διαβάζεται από τον χώρο κωδικών του συστήματος· το αντίγραφο ασφαλείας δεν δημιουργήθηκε."),
                {name});
        // An absent secret is written as null rather than left out, because a restore deletes the
        // secret on null but leaves it alone when the key is missing.
        secrets[platform::toUtf8(name)] = read.value ? Json(platform::toUtf8(*read.value)) : Json(nullptr);
    }
    Json files = Json::object();
    if (const std::optional<QString> folder = storage.supportDir()) {
        for (const QString &name : backupFiles()) {
            QCoro::Task<std::optional<QByteArray>> reading = read(*folder + u'/' + name);
            const std::optional<QByteArray> bytes = co_await std::move(reading);
            // A file that gives no bytes is left out of the record, which a restore answers by
            // deleting that file.
            if (bytes)
                files[platform::toUtf8(name)] = bytes->toBase64().toStdString();
        }
    }
    // The local time is written without a zone, in the form dateOf reads back.
    co_return Json{{"v", 1},
                   {"app", platform::toUtf8(programVersion())},
                   {"date", platform::toUtf8(now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))},
                   {"json", std::move(documents)},
                   {"secrets", std::move(secrets)},
                   {"files", std::move(files)}};
}

// A missing name means something different in each group: a document or a secret stays as it is,
// while a file is deleted. The first value of a wrong type throws, and the half-filled result is
// dropped.
BackupRestore restoreOf(const Json &record)
{
    BackupRestore restore;
    const Json &documents = objectAt(record, "json");
    for (const QString &name : backupDocuments()) {
        const auto found = documents.find(platform::toUtf8(name));
        if (found == documents.end())
            continue;
        if (!found->is_object())
            damaged();
        restore.documents.emplace_back(name, *found);
    }
    const Json &secrets = objectAt(record, "secrets");
    for (const QString &name : backupSecrets()) {
        const auto found = secrets.find(platform::toUtf8(name));
        if (found == secrets.end())
            continue;
        if (!found->is_string() && !found->is_null())
            damaged();
        restore.secrets.emplace_back(name, found->is_null() ? std::nullopt
                                                            : std::optional<QString>(platform::textForm(*found)));
    }
    const Json &files = objectAt(record, "files");
    for (const QString &name : backupFiles()) {
        const auto found = files.find(platform::toUtf8(name));
        if (found == files.end()) {
            restore.files.emplace_back(name, std::nullopt);
            continue;
        }
        if (!found->is_string())
            damaged();
        const std::string &text = found->get_ref<const std::string &>();
        // Strict decoding: otherwise Qt would skip foreign characters and the file would be
        // restored with wrong bytes.
        auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            damaged();
        restore.files.emplace_back(name, std::move(decoded.decoded));
    }
    restore.date = dateOf(record);
    return restore;
}

QCoro::Task<> writeRestore(Storage &storage, BackupRestore restore)
{
    FileReplacements files;
    if (const std::optional<QString> folder = storage.supportDir()) {
        for (auto &[name, bytes] : restore.files)
            files.emplace_back(*folder + u'/' + name, std::move(bytes));
    }
    // Staged before the documents are written, so a failure here, such as a full disk, leaves
    // documents and secrets unchanged.
    QCoro::Task<> staging = stageFiles(files);
    co_await std::move(staging);
    // co_await is not allowed inside a catch handler, so the error is kept and the staged files
    // are discarded outside it.
    std::exception_ptr refused;
    try {
        QCoro::Task<> writing = storage.writeJsons(std::move(restore.documents));
        co_await std::move(writing);
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        QCoro::Task<> discarding = discardStagedFiles(files);
        co_await std::move(discarding);
        std::rethrow_exception(refused);
    }
    // From here on the documents are already the new ones, and a later failure does not bring the
    // old ones back.
    QCoro::Task<> committing = commitStagedFiles(files);
    co_await std::move(committing);
    // A refused secret ends the loop: if the third fails, the first two are stored and the rest
    // are not attempted.
    for (auto &[name, value] : restore.secrets) {
        QCoro::Task<bool> storing = storage.setSecret(name, std::move(value));
        const bool stored = co_await std::move(storing);
        if (!stored)
            throw platform::AppError(
                QStringLiteral(
                    "Ο κωδικός «{0}» δεν αποθηκεύτηκε στον χώρο κωδικών του συστήματος· η επαναφορά δεν ολοκληρώθηκε."),
                {name});
    }
}

}  // namespace app
