/*
 * Looks up the standard folders through one helper, which prefers the override set by
 * overrideFolders and otherwise asks Qt. A mutex guards the override, so it may be replaced while
 * other threads look folders up.
 */
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace platform {

namespace {

QMutex overrideLock;
std::optional<Folders> overriddenFolders;

// Qt returns an empty string when it cannot determine a location; that and a relative path become
// none.
std::optional<QString> absolute(const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

// The member pointer picks which field of the override answers for this location.
std::optional<QString> standard(QStandardPaths::StandardLocation location, std::optional<QString> Folders::*field)
{
    {
        // While an override is set, its field is returned as it is, even when none, without
        // falling back to the system's folder. The inner block releases the lock before Qt is
        // asked.
        QMutexLocker locker(&overrideLock);
        if (overriddenFolders)
            return (*overriddenFolders).*field;
    }
    return absolute(QStandardPaths::writableLocation(location));
}

}  // namespace

std::optional<QString> appSupportDir()
{
    const auto folder = standard(QStandardPaths::AppDataLocation, &Folders::appSupport);
    // mkpath also succeeds when the folder already exists, and it creates an overridden folder in
    // the same way.
    if (!folder || !QDir().mkpath(*folder))
        return std::nullopt;
    return folder;
}

std::optional<QString> documentsDir()
{
    return standard(QStandardPaths::DocumentsLocation, &Folders::documents);
}

std::optional<QString> desktopDir()
{
    const auto folder = standard(QStandardPaths::DesktopLocation, &Folders::desktop);
    if (!folder || !QFileInfo(*folder).isDir())
        return std::nullopt;
    return folder;
}

std::optional<QString> tempDir()
{
    return standard(QStandardPaths::TempLocation, &Folders::temp);
}

void overrideFolders(std::optional<Folders> folders)
{
    QMutexLocker locker(&overrideLock);
    overriddenFolders = std::move(folders);
}

}  // namespace platform
