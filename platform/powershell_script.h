#pragma once

#include "platform/child_process.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace platform {

struct PowerShellScript {
    // The script's file name, written into the given folder.
    QString fileName;
    // The script text in UTF-8. It is fixed text: every value reaches it as an argument.
    QByteArray text;
    // Options of PowerShell itself that go before the script ("-STA").
    QStringList options;
    // The script's own arguments, each handed over on its own.
    QStringList arguments;
    std::chrono::milliseconds timeLimit;
};

// A folder of this program's own inside the temporary folder, removed with the
// object: a script written there cannot be swapped by another user between
// writing and running it. Throws AppError when there is no temporary folder.
std::unique_ptr<QTemporaryDir> privateTempFolder();

// Writes the script (UTF-8 with a byte-order mark, so that Windows PowerShell
// reads its Greek as UTF-8) into the folder and runs it without the user's
// profile and with the execution policy bypassed. Fails as runProcess does.
QCoro::Task<ProcessOutcome> runPowerShell(PowerShellScript script, QString folder);

}  // namespace platform
