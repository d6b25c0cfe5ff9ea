/*
 * Writes the user's files in the background and hands the finished path on: to the system's
 * program for it, to a mail draft or to the share sheet. Each route goes through writeFile and
 * uses the path that the write returned, which may differ from the name asked for. saveOrShare
 * picks between saving and sharing. newDispatchFolder and removeOldDispatchFolders meet only in
 * the name prefix, by which a later clean-up recognises the folders.
 */
#include "app/system/export_files.h"

#include "app/system/desktop_programs.h"
#include "host_api/services/service_lookup.h"
#include "host_api/services/share_sheet.h"
#include "host_api/services/url_launcher.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/free_file_name.h"

#include <QDir>
#include <QTemporaryDir>

namespace app {

namespace {

// Creation and clean-up both build on this prefix; folders made under another one are out of the
// clean-up's reach.
const QString dispatchFolderPrefix = QStringLiteral("brevanto-send-");

QCoro::Task<QString> writeFile(QString folder, QString name, QByteArray bytes)
{
    // The lambda holds copies, so the worker reads nothing from the caller's frame.
    return platform::inBackground([folder, name, bytes] { return platform::writeUnderFreeName(folder, name, bytes); });
}

}  // namespace

QString defaultExportDir()
{
    const auto documents = platform::documentsDir();
    return documents ? QDir(*documents).filePath(QStringLiteral("Παραγγελίες Excel")) : QString();
}

QCoro::Task<QString> saveExport(QString folder, QString name, QByteArray bytes)
{
    QCoro::Task<QString> writing = writeFile(folder, name, bytes);
    const QString path = co_await std::move(writing);
    openWithSystem(path);
    co_return path;
}

QCoro::Task<QString> sendWithAttachment(DispatchFile file, DispatchServices services)
{
    QCoro::Task<QString> writing = writeFile(file.folder, file.name, file.bytes);
    const QString path = co_await std::move(writing);
    if (!file.shareOnly && services.mailComposer) {
        services::MailDraft draft;
        draft.to = file.to;
        draft.subject = file.subject;
        draft.body = file.body;
        draft.attachments = {path};
        // Stays false when the composer answers false and when it throws a ServiceError; both lead
        // on to the share sheet.
        bool composed = false;
        // A mail program that fails leaves the share sheet to take the file.
        try {
            QCoro::Task<bool> composing = services.mailComposer->composeMail(std::move(draft));
            composed = co_await std::move(composing);
        } catch (const services::ServiceError &) {}
        if (composed)
            co_return QStringLiteral("email");
    }
    // The file is already written here and stays in its folder when this throws.
    if (!services.shareSheet)
        throw platform::AppError(QStringLiteral("Η κοινοποίηση αρχείων δεν είναι διαθέσιμη σε αυτό το σύστημα."));
    try {
        QCoro::Task<> sharing = services.shareSheet->share({path}, file.body, file.subject);
        co_await std::move(sharing);
    } catch (const services::ServiceError &failure) {
        throw platform::AppError(failure.message());
    }
    co_return QStringLiteral("share");
}

QString newDispatchFolder(const std::optional<QString> &temporary)
{
    if (!temporary)
        throw platform::AppError(QStringLiteral("Δεν βρέθηκε φάκελος προσωρινών αρχείων."));
    // QTemporaryDir replaces the six X's with random characters and creates the folder at once, so
    // two dispatches never get the same one.
    QTemporaryDir folder(QDir(*temporary).filePath(dispatchFolderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία του αρχείου Excel."));
    // Without this the destructor would delete the folder on return, before the caller could use
    // its path.
    folder.setAutoRemove(false);
    return folder.path();
}

QCoro::Task<> removeOldDispatchFolders(std::optional<QString> temporary)
{
    if (!temporary)
        co_return;
    QCoro::Task<> removing = platform::inBackground([folder = *temporary] {
        const QDir temp(folder);
        // The result of each removal is ignored, so a folder that cannot be deleted does not keep
        // the others from going.
        for (const QString &name : temp.entryList({dispatchFolderPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(temp.filePath(name)).removeRecursively();
    });
    co_await std::move(removing);
}

QCoro::Task<QString> saveOrShare(std::optional<QString> folder, DispatchFile file, DispatchServices services)
{
    if (folder) {
        QCoro::Task<QString> saving = saveExport(*folder, file.name, file.bytes);
        co_return co_await std::move(saving);
    }
    const std::optional<QString> temporary = platform::tempDir();
    if (!temporary)
        throw platform::AppError(QStringLiteral("Δεν βρέθηκε φάκελος προσωρινών αρχείων."));
    file.folder = *temporary;
    // Forces the share route even when services holds a mail composer, so the result here is
    // "share".
    file.shareOnly = true;
    QCoro::Task<QString> sharing = sendWithAttachment(std::move(file), services);
    co_return co_await std::move(sharing);
}

}  // namespace app
