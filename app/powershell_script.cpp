/*
 * Runs a PowerShell script by writing it to a file in a given folder and starting powershell on
 * that file. The folder can come from privateTempFolder, whose owner must keep it until the run
 * has ended, because a QTemporaryDir deletes its directory and contents when destroyed.
 */
#include "app/powershell_script.h"

#include "platform/atomic_file.h"
#include "platform/folders.h"

#include <QDir>

namespace app {

std::unique_ptr<QTemporaryDir> privateTempFolder()
{
    const auto temp = platform::tempDir();
    // QTemporaryDir replaces the six X with random characters, so runs at the same time get
    // separate folders.
    auto folder =
        temp ? std::make_unique<QTemporaryDir>(QDir(*temp).filePath(QStringLiteral("brevanto-XXXXXX"))) : nullptr;
    if (!folder || !folder->isValid())
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία προσωρινού φακέλου."));
    return folder;
}

QCoro::Task<platform::ProcessOutcome> runPowerShell(PowerShellScript script, QString folder)
{
    const QString path = QDir(folder).filePath(script.fileName);
    // Windows PowerShell reads a script without a byte order mark in the system's ANSI code page,
    // which would garble Greek text. The three bytes mark it as UTF-8.
    platform::writeFileAtomically(path, QByteArrayLiteral("\xEF\xBB\xBF") + script.text);
    platform::ChildProcess run;
    run.program = QStringLiteral("powershell");
    // The order matters: PowerShell hands everything after the -File path to the script. Its own
    // options must therefore come before -File, and the script's arguments last.
    run.arguments = QStringList{QStringLiteral("-NoProfile")} + script.options
                    + QStringList{QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-File"),
                                  QDir::toNativeSeparators(path)}
                    + script.arguments;
    run.timeLimit = script.timeLimit;
    QCoro::Task<platform::ProcessOutcome> running = platform::runProcess(std::move(run));
    co_return co_await std::move(running);
}

}  // namespace app
