#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>
#include <optional>
#include <utility>

// Plain file work for the storage and for the parts that keep files of their own
// beside it. Every operation runs on one file worker, in the order started, so a
// read sees every write started before it and two writes of one file land in
// the order they were started. Failures of the file system raise AppError.
namespace app {

struct FileEntry {
    QString name;  // the last path component
    QDateTime modified;
};

// The file's bytes; none when there is no such file.
QCoro::Task<std::optional<QByteArray>> read(QString path);
// The same for a plain file only: a link reads as none, as the listing skips it.
QCoro::Task<std::optional<QByteArray>> readPlain(QString path);

// Creates the missing folders above the file, then replaces the file atomically
// (flushed to disk before completing), or deletes it for bytes of none.
QCoro::Task<> write(QString path, std::optional<QByteArray> bytes);

// Replacements of several files that a failure leaves all old or, once staging
// has ended, each old or new and whole: path to its new bytes, none to delete.
using FileReplacements = QList<std::pair<QString, std::optional<QByteArray>>>;

// Writes each new file beside its target, as the target's path + ".restoring",
// flushed to disk; the targets stay as they are. On a failure the files staged
// so far are removed again.
QCoro::Task<> stageFiles(FileReplacements files);
// Renames every staged file over its target and deletes the targets of none.
QCoro::Task<> commitStagedFiles(FileReplacements files);
// Removes the staged files of replacements that will not happen.
QCoro::Task<> discardStagedFiles(FileReplacements files);

// Creates a new file in the folder under the name, or under the next free one,
// never replacing a file (platform::writeUnderFreeName); returns the name used.
QCoro::Task<QString> create(QString folder, QString name, QByteArray bytes, QString companionSuffix = {});

// The plain files directly inside the folder (no subfolders, no links), in the
// order the file system lists them; empty when the folder does not exist.
QCoro::Task<QList<FileEntry>> list(QString folder);

}  // namespace app
