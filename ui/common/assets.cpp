/*
 * Joins asset keys to one shared folder, read at each call: paths already handed out stay
 * unchanged.
 */
#include "ui/common/assets.h"

#include <QDir>

namespace ui {

namespace {

QString &assetsFolder()
{
    static QString folder;
    return folder;
}

}  // namespace

void setAssetsFolder(const QString &folder)
{
    assetsFolder() = folder;
}

QString assetPath(const QString &key)
{
    return QDir(assetsFolder()).filePath(key);
}

}  // namespace ui
