#pragma once

#include <QString>

// The system's own programs that the utilities hand work to: the file explorer
// on Windows, xdg-open elsewhere. None of them is waited for.
namespace app {

// Opens the file in its program, as a double click would. Failures are dropped:
// the file is there either way.
void openWithSystem(const QString &path);

// Shows the file in its folder (selected, where the system can).
void showInFolder(const QString &path);

// Starts Windows Quick Assist for remote help; failures to start are dropped.
// Elsewhere there is none, which fails with AppError.
void openQuickAssist();

}  // namespace app
