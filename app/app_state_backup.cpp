/*
 * Makes password-protected backups of the stored data and restores the data from them. Both
 * directions pass a write gate, which keeps a backup from reading while a restore is replacing the
 * data. A restore decrypts and interprets the file first, then swaps the stored data and reloads
 * memory behind the closed gate, and reconnects once the gate is open again.
 */
#include "app/app_state.h"

#include "app/storage/translation.h"
#include "app/storage/write_gate_p.h"
#include "app/system/backup_file.h"
#include "app/system/backup_record_p.h"
#include "app/system/export_files.h"
#include "platform/background_work.h"
#include "platform/lifetime_guard.h"

namespace app {

QCoro::Task<QByteArray> AppState::makeBackup(QString password)
{
    const platform::Guard guard(this);
    // Not while a restore writes: the record would mix the old data and the new.
    QCoro::Task<WriteGate::Pass> entering = m_writeGate->enter();
    // Kept until the method ends, so it covers the gathering of the record.
    const WriteGate::Pass pass = co_await guard(std::move(entering));
    QCoro::Task<platform::Json> gathering = backupRecord(m_storage, clock().now());
    platform::Json record = co_await guard(std::move(gathering));
    QCoro::Task<QByteArray> sealing = encryptBackup(std::move(record), std::move(password));
    co_return co_await guard(std::move(sealing));
}

QCoro::Task<QString> AppState::exportBackup(QString password, std::optional<QString> folder, DispatchServices services)
{
    DispatchFile file;
    file.name = backupFileName(clock().now());
    file.subject = i18n::tr(QStringLiteral("Αντίγραφο ασφαλείας Brevanto"));
    QCoro::Task<QByteArray> making = makeBackup(std::move(password));
    file.bytes = co_await std::move(making);
    QCoro::Task<QString> handing = saveOrShare(std::move(folder), std::move(file), services);
    co_return co_await std::move(handing);
}

QCoro::Task<QString> AppState::restoreBackup(QByteArray bytes, QString password)
{
    const platform::Guard guard(this);
    QCoro::Task<platform::Json> opening = decryptBackup(std::move(bytes), std::move(password));
    const platform::Json record = co_await guard(std::move(opening));
    // Done before the gate closes and before anything is written, so a wrong password or an
    // unusable record leaves the current data as it was.
    QCoro::Task<BackupRestore> reading = platform::inBackground([record] { return restoreOf(record); });
    BackupRestore restore = co_await guard(std::move(reading));
    // Copied now because restore is moved into the write below.
    const QString date = restore.date;
    {
        QCoro::Task<WriteGate::Pass> closing = m_writeGate->close();
        const WriteGate::Pass pass = co_await guard(std::move(closing));
        QCoro::Task<> writing = writeRestore(m_storage, std::move(restore));
        co_await guard(std::move(writing));
        // Cleared before the reload, which could otherwise be answered with data from before the
        // restore.
        m_readCache.clear();
        co_await guard(loadStoredData());
        co_await guard(refreshAccount());
        co_await guard(loadCatalog());
    }
    // Past the gate: the refresh of the new sources is one like any other, and
    // it rebuilds them for a company configuration that the account step applied.
    QCoro::Task<> connecting = connect();
    co_await guard(std::move(connecting));
    notify();
    co_return date;
}

}  // namespace app
