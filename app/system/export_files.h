#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace services {
class ShareSheet;
class UrlLauncher;
}  // namespace services

// Files the user takes away: exports saved into a folder and files handed to
// the mail program or the share sheet. Names are made safe and never replace a
// file already there (platform::writeUnderFreeName).
namespace app {

// "Παραγγελίες Excel" in the user's documents folder; empty when the system has none.
QString defaultExportDir();

// Saves the file into the folder under a free name, opens it in its program and
// returns its path. File-system failures raise AppError.
QCoro::Task<QString> saveExport(QString folder, QString name, QByteArray bytes);

// The host's services that a file is handed to; either may be missing.
struct DispatchServices {
    services::UrlLauncher *mailComposer = nullptr;
    services::ShareSheet *shareSheet = nullptr;
};

struct DispatchFile {
    QString folder;
    QString name;
    QByteArray bytes;
    QString body;
    bool shareOnly = false;
    QString subject;
    QString to;  // empty: no recipient
};

// Writes the file into the folder, then opens a new mail with it attached and
// returns "email"; when sharing only or when no mail program opens, hands it to
// the share sheet with the body and subject and returns "share". Failures of
// the file system and of the share sheet raise AppError.
QCoro::Task<QString> sendWithAttachment(DispatchFile file, DispatchServices services);

// A new folder of one dispatch's own in the temporary folder, so that the next
// one never overwrites a file that a mail program may still be reading. It
// outlives this run for that program; AppError when it cannot be made.
QString newDispatchFolder(const std::optional<QString> &temporary);

// Removes the dispatch folders that earlier runs left in the temporary folder
// to their mail programs, which took their files long ago. Never fails.
QCoro::Task<> removeOldDispatchFolders(std::optional<QString> temporary);

// With a folder, saves the file there (saveExport) and returns its path;
// without one, writes it into the temporary folder and hands it to the share
// sheet alone ("share").
QCoro::Task<QString> saveOrShare(std::optional<QString> folder, DispatchFile file, DispatchServices services);

}  // namespace app
