/*
 * Does file work away from the calling thread: the public functions hand their work to one shared
 * serial worker, so operations never overlap. Replacing several files takes two steps with the
 * same list, stageFiles() and then commitStagedFiles(), or discardStagedFiles() to give up.
 */
#include "app/storage/files.h"

#include "platform/atomic_file.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/free_file_name.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace app {

namespace {

platform::SerialWorker &fileWorker()
{
    static platform::SerialWorker worker;
    return worker;
}

[[noreturn]] void fail(const QString &messageTemplate, const QString &path)
{
    throw platform::AppError(messageTemplate, {QDir::toNativeSeparators(path)});
}

std::optional<QByteArray> readNow(const QString &path, bool linksFollowed)
{
    const QFileInfo info(path);
    // Nothing is returned for a missing file or a folder, while an empty file gives empty bytes.
    // isFile() follows links, hence the separate test for them.
    if (!info.isFile() || (!linksFollowed && info.isSymLink()))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Δεν ήταν δυνατή η ανάγνωση του αρχείου {0}."), path);
    QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error; without this check part of a file would
    // pass for the whole.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Δεν ήταν δυνατή η ανάγνωση του αρχείου {0}."), path);
    return bytes;
}

void writeNow(const QString &path, const std::optional<QByteArray> &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Δεν ήταν δυνατή η δημιουργία του φακέλου {0}."), folder);
    // No bytes means deletion, and a file already absent counts as deleted.
    if (bytes) {
        platform::writeFileAtomically(path, *bytes);
    } else if (QFileInfo(path).isFile() && !QFile::remove(path)) {
        fail(QStringLiteral("Δεν ήταν δυνατή η διαγραφή του αρχείου {0}."), path);
    }
}

QString stagedPath(const QString &path)
{
    // The staged copy lies beside its target, so the rename in commitNow() stays within one
    // folder.
    return path + QStringLiteral(".restoring");
}

void discardNow(const FileReplacements &files)
{
    // Results are ignored because some copies may not exist: deletions have none, nor do files
    // after the one where staging failed.
    for (const auto &[path, bytes] : files)
        QFile::remove(stagedPath(path));
}

void stageNow(const FileReplacements &files)
{
    try {
        for (const auto &[path, bytes] : files) {
            // Deletions leave nothing to prepare; they wait for commitNow().
            if (bytes)
                writeNow(stagedPath(path), bytes);
        }
    } catch (...) {
        // The targets are still untouched here, so removing the copies restores the state before
        // the call.
        discardNow(files);
        throw;
    }
}

void commitNow(const FileReplacements &files)
{
    // The first failure ends the loop: files earlier in the list are already replaced, later ones
    // keep their staged copies.
    for (const auto &[path, bytes] : files) {
        if (!bytes) {
            writeNow(path, std::nullopt);
            continue;
        }
        // A rename replaces the target in one step, as QFile::rename does not.
        std::error_code failed;
        std::filesystem::rename(std::filesystem::path(stagedPath(path).toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), failed);
        if (failed)
            fail(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."), path);
    }
}

QList<FileEntry> listNow(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return {};
    // The iterator would simply find nothing in an unreadable folder, which would then look empty.
    if (!info.isReadable())
        fail(QStringLiteral("Δεν ήταν δυνατή η ανάγνωση του φακέλου {0}."), folder);
    QList<FileEntry> entries;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (files.hasNext()) {
        files.next();
        const QFileInfo file = files.fileInfo();
        entries.append({file.fileName(), file.lastModified()});
    }
    return entries;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> read(QString path)
{
    // Captured by value, since the lambda runs on the worker and the parameter may be gone by
    // then.
    return fileWorker().run([path] { return readNow(path, true); });
}

QCoro::Task<std::optional<QByteArray>> readPlain(QString path)
{
    return fileWorker().run([path] { return readNow(path, false); });
}

QCoro::Task<> write(QString path, std::optional<QByteArray> bytes)
{
    return fileWorker().run([path, bytes] { writeNow(path, bytes); });
}

QCoro::Task<> stageFiles(FileReplacements files)
{
    return fileWorker().run([files] { stageNow(files); });
}

QCoro::Task<> commitStagedFiles(FileReplacements files)
{
    return fileWorker().run([files] { commitNow(files); });
}

QCoro::Task<> discardStagedFiles(FileReplacements files)
{
    return fileWorker().run([files] { discardNow(files); });
}

QCoro::Task<QString> create(QString folder, QString name, QByteArray bytes, QString companionSuffix)
{
    return fileWorker().run([folder, name, bytes, companionSuffix] {
        // The name actually used can differ from the one asked for, so the caller gets it back.
        return QFileInfo(platform::writeUnderFreeName(folder, name, bytes, companionSuffix)).fileName();
    });
}

QCoro::Task<QList<FileEntry>> list(QString folder)
{
    return fileWorker().run([folder] { return listNow(folder); });
}

}  // namespace app
