#pragma once

#include "app/storage/erp_file.h"
#include "platform/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoroTask>
#include <optional>

// The data of the older desktop program, read from its folder in the roaming
// application data ("APPDATA"/"Brevanto") for the first run of this one.
namespace app {

struct DesktopFile {
    ErpFile kind;
    QString path;  // where it lies: a relative name of the older configuration is in its folder
    QByteArray bytes;
    qint64 modified = 0;  // ms since 1970; 0 when unknown
};

struct DesktopImport {
    platform::Json config = platform::Json::object();
    // Secret name to plain text: only the values that could be unprotected.
    QMap<QString, QString> secrets;
    std::optional<platform::Json> learned;
    std::optional<platform::Json> senders;
    std::optional<QByteArray> logo;
    QList<DesktopFile> files;
};

// The older program's folder; none without APPDATA, as off Windows.
std::optional<QString> oldDataDir();

// None when there is no older program's configuration (no folder, no
// "config.json", or one that is no JSON object). What cannot be read is
// missing; only protected values that PowerShell could not be asked to open
// fail it (dpapiUnprotect), before anything is taken over.
QCoro::Task<std::optional<DesktopImport>> desktopImport();

// The values protected for the current Windows user, opened by PowerShell:
// name to plain text for those that opened, none of them when its answer is
// unreadable. PowerShell missing, failing to start, crashing or running past
// its time limit fails it with AppError, so that the migration is tried again
// rather than losing the secrets for good.
QCoro::Task<QMap<QString, QString>> dpapiUnprotect(QMap<QString, QString> protectedValues);

}  // namespace app
