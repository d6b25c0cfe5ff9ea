#pragma once

#include <QString>

namespace ui {

// The application's assets folder, as the host gives it. Asset keys are paths
// relative to it, such as "assets/brand/brevanto.png".
void setAssetsFolder(const QString &folder);

// The file of an asset key; relative to the working folder until a folder is set.
QString assetPath(const QString &key);

}  // namespace ui
