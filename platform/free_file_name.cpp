/*
 * Stores bytes in a new file, trying the cleaned name and then numbered variants until one can be
 * created. Creating the file is itself the test for a free name, so no gap lies between checking
 * and claiming it. Failures throw AppError with the path in the system's own notation.
 */
#include "platform/free_file_name.h"

#include "platform/errors.h"
#include "platform/file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace platform {

namespace {

// Far beyond any folder a person keeps; it only keeps a broken file system from looping forever.
constexpr int maxNumber = 100000;

QString numberedName(const QString &name, int n)
{
    // "offer.tar.gz" with 2 becomes "offer.tar (2).gz", and "notes" becomes "notes (2)".
    const QString number = QStringLiteral(" (%1)").arg(n);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name + number : name.left(dot) + number + name.mid(dot);
}

bool syncToDisk(QFile &file)
{
    // Qt's own buffer must reach the operating system first, since the sync below covers only what
    // the system has received.
    if (!file.flush())
        return false;
#ifdef _WIN32
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

[[noreturn]] void fail(const QString &messageTemplate, const QString &path)
{
    throw AppError(messageTemplate, {QDir::toNativeSeparators(path)});
}

}  // namespace

QString writeUnderFreeName(const QString &folder, QStringView name, QByteArrayView bytes, QStringView companionSuffix)
{
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Δεν ήταν δυνατή η δημιουργία του φακέλου {0}."), folder);
    const QString safe = safeFileName(name);
    for (int n = 1; n <= maxNumber; ++n) {
        const auto path = pathInside(folder, n == 1 ? safe : numberedName(safe, n));
        if (!path)
            break;
        // Checked before the file is created, so that a skipped name leaves no empty file behind.
        if (!companionSuffix.isEmpty() && QFileInfo::exists(*path + companionSuffix.toString()))
            continue;
        QFile file(*path);
        // Created only when nothing has that name, not even a link: the name is ours.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Tells a taken name from a real failure, such as a folder without write permission,
            // which no other number would cure. exists() follows links and is false for a dangling
            // one, hence the separate link test.
            if (QFileInfo::exists(*path) || QFileInfo(*path).isSymLink())
                continue;
            fail(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."), *path);
        }
        if (file.write(bytes.data(), bytes.size()) != bytes.size() || !syncToDisk(file)) {
            // Removes the partial file, so that a failed write neither leaves damaged content nor
            // uses up the name.
            file.remove();
            fail(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."), *path);
        }
        return *path;
    }
    fail(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου {0}."), QDir(folder).filePath(safe));
}

}  // namespace platform
