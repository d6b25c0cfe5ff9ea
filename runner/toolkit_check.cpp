/*
 * Predicts whether Qt would find a platform it can start on, from environment variables, plug-in
 * metadata and brief display probes, without needing an application object. The candidates are
 * taken in order, and one is enough: its plug-in must be installed and, for X11 and Wayland, its
 * display must appear reachable. Nothing is kept between calls, so each answer reflects the
 * environment of that moment.
 */
#include "runner/toolkit_check_p.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>

namespace runner {

namespace {

// The platforms Qt tries, in its order: QT_QPA_PLATFORM when set, else the
// session's own followed by the build's default (xcb).
QByteArrayList requestedPlatforms()
{
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    // A variable set to nothing counts as unset. "wayland;xcb" yields two candidates in that
    // order.
    if (!requested.isEmpty())
        return requested.split(';');
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    const bool gnome = qgetenv("XDG_CURRENT_DESKTOP").toLower().contains("gnome")
                       || qgetenv("XDG_SESSION_DESKTOP").toLower().contains("gnome");
    // A Wayland session under GNOME falls through to xcb alone, so there the answer depends on an
    // X display. The desktop test is by substring: "ubuntu:GNOME" counts as GNOME.
    if (session == "wayland" && !gnome)
        return {"wayland", "xcb"};
    return {"xcb"};
}

QStringList platformPluginFolders()
{
    QStringList folders;
    const QString explicitFolder = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    // This variable names the plug-in folder itself, while the other sources name its parent and
    // get "/platforms" appended.
    if (!explicitFolder.isEmpty())
        folders << explicitFolder;
    const QStringList pluginPaths =
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &path : pluginPaths)
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

// Read from the plug-ins' metadata, without loading them.
bool platformPluginInstalled(const QByteArray &key)
{
    const QString wanted = QString::fromUtf8(key).toLower();
    for (const QString &folder : platformPluginFolders()) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        for (const QFileInfo &file : files) {
            // A file that is no Qt plug-in has empty metadata, which ends as an empty key list and
            // is passed over.
            const QJsonArray keys = QPluginLoader(file.absoluteFilePath())
                                        .metaData()
                                        .value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const auto &pluginKey : keys)
                if (pluginKey.toString().toLower() == wanted)
                    return true;
        }
    }
    return false;
}

bool x11DisplayReachable()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, so failure shows only here, and the
    // connection must be released either way.
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

bool waylandDisplayReachable()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    // A bare name lives in the runtime folder: "wayland-0" with /run/user/1000 becomes
    // /run/user/1000/wayland-0. An absolute path is used as given. Only the socket's existence is
    // tested; no connection is made.
    if (QDir::isRelativePath(display)) {
        const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtimeFolder.isEmpty())
            return false;
        display = runtimeFolder + QLatin1Char('/') + display;
    }
    return QFileInfo(display).exists();
}

bool platformUsable(const QByteArray &request)
{
    // "name:options" selects the plug-in by its name.
    const QByteArray key = request.split(':').first().trimmed();
    if (key.isEmpty() || !platformPluginInstalled(key))
        return false;
    if (key == "xcb")
        return x11DisplayReachable();
    // The prefix also covers variants such as wayland-egl.
    if (key.startsWith("wayland"))
        return waylandDisplayReachable();
    // offscreen, minimal, vnc and the rest need no display.
    return true;
}

}  // namespace

bool canStartToolkit()
{
    const QByteArrayList platforms = requestedPlatforms();
    return std::any_of(platforms.begin(), platforms.end(), platformUsable);
}

}  // namespace runner
