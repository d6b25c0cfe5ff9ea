#pragma once

#include "app/storage/files.h"
#include "app/storage/storage.h"
#include "platform/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>
#include <optional>
#include <utility>

namespace app {

// What a backup carries, in the record's order.
const QStringList &backupDocuments();
const QStringList &backupSecrets();
const QStringList &backupFiles();

// The record of everything the storage holds now. Refused (AppError) while a
// secret cannot be read: the record would call it absent, and its restore
// would delete it.
QCoro::Task<platform::Json> backupRecord(Storage &storage, QDateTime now);

// A record read and checked whole, ready to be written.
struct BackupRestore {
    QList<std::pair<QString, platform::Json>> documents;
    // None deletes the secret.
    QList<std::pair<QString, std::optional<QString>>> secrets;
    // By file name in the support folder; none deletes the file.
    QList<std::pair<QString, std::optional<QByteArray>>> files;
    // The day the backup was made, "05/03/2026"; empty when the record has none.
    QString date;
};

// Fails with the damaged-file message when any part of the record is not what
// a backup writes.
BackupRestore restoreOf(const platform::Json &record);

// Writes the restore: the files staged beside their targets first, then the
// documents in one transaction, then the files renamed into place, the secrets
// last. A failure is raised and leaves what was written so far; a crash leaves
// the documents all old or all new and each file old or new, whole.
QCoro::Task<> writeRestore(Storage &storage, BackupRestore restore);

}  // namespace app
