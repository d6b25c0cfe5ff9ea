#pragma once

#include <QCoroTask>
#include <QString>

namespace app {

// Unpacks the archive into the folder, which must exist. Refuses (AppError)
// the whole archive before writing anything when a member would land outside
// the folder: "..", an absolute path, a drive letter, a backslash, a link.
void unpackArchive(const QString &archive, const QString &folder);

// Unpacks the checked package into "Brevanto-windows" beside it (replacing an
// earlier one) and starts its "install_windows.ps1" detached with "-Quiet".
QCoro::Task<> installPackage(QString package);

}  // namespace app
