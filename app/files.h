#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>
#include <optional>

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

// Creates a new file in the folder under the name, or under the next free one,
// never replacing a file (platform::writeUnderFreeName); returns the name used.
QCoro::Task<QString> create(QString folder, QString name, QByteArray bytes, QString companionSuffix = {});

// The plain files directly inside the folder (no subfolders, no links), in the
// order the file system lists them; empty when the folder does not exist.
QCoro::Task<QList<FileEntry>> list(QString folder);

}  // namespace app
