/*
 * Writes a script into a folder and runs it as a child process. A folder taken from
 * privateTempFolder() must be kept until the task has ended, because its destruction removes the
 * script.
 */
#include "platform/powershell_script.h"

#include "platform/atomic_file.h"
#include "platform/folders.h"

#include <QDir>

namespace platform {

std::unique_ptr<QTemporaryDir> privateTempFolder()
{
    const auto temp = tempDir();
    auto folder =
        temp ? std::make_unique<QTemporaryDir>(QDir(*temp).filePath(QStringLiteral("brevanto-XXXXXX"))) : nullptr;
    // Null stands for a missing temporary folder, isValid() for a directory that could not be
    // created.
    if (!folder || !folder->isValid())
        throw AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία προσωρινού φακέλου."));
    return folder;
}

QCoro::Task<ProcessOutcome> runPowerShell(PowerShellScript script, QString folder)
{
    const QString path = QDir(folder).filePath(script.fileName);
    writeFileAtomically(path, QByteArrayLiteral("\xEF\xBB\xBF") + script.text);
    ChildProcess run;
    run.program = QStringLiteral("powershell");
    // PowerShell hands whatever follows -File and its path to the script, so its own options have
    // to come before.
    run.arguments = QStringList{QStringLiteral("-NoProfile")} + script.options
                    + QStringList{QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-File"),
                                  QDir::toNativeSeparators(path)}
                    + script.arguments;
    run.timeLimit = script.timeLimit;
    QCoro::Task<ProcessOutcome> running = runProcess(std::move(run));
    co_return co_await std::move(running);
}

}  // namespace platform
