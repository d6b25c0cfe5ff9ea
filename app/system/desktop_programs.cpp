/*
 * Hands a path or the Quick Assist address to the system's opener as a detached process.
 * startQuietly drops the AppError of a failed start, so callers learn nothing of it.
 */
#include "app/system/desktop_programs.h"

#include "platform/child_process.h"
#include "platform/system_kind.h"

#include <QDir>
#include <QFileInfo>

namespace app {

namespace {

void startQuietly(const QString &program, const QStringList &arguments)
{
    try {
        platform::startDetached({program, arguments, {}});
    } catch (const platform::AppError &) {}
}

QString fileOpener()
{
    return platform::onWindows() ? QStringLiteral("explorer") : QStringLiteral("xdg-open");
}

}  // namespace

void openWithSystem(const QString &path)
{
    startQuietly(fileOpener(), {QDir::toNativeSeparators(path)});
}

void showInFolder(const QString &path)
{
    // On Windows the file itself is named for selection; elsewhere its folder is passed, since
    // given the file the opener would open it.
    if (platform::onWindows())
        startQuietly(fileOpener(), {QStringLiteral("/select,"), QDir::toNativeSeparators(path)});
    else
        startQuietly(fileOpener(), {QFileInfo(path).absolutePath()});
}

void openQuickAssist()
{
    if (!platform::onWindows())
        throw platform::AppError(QStringLiteral("Η απομακρυσμένη βοήθεια δεν είναι διαθέσιμη σε αυτό το σύστημα."));
    startQuietly(fileOpener(), {QStringLiteral("ms-quick-assist:")});
}

}  // namespace app
