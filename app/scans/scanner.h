#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <chrono>
#include <optional>

namespace app {

// The user works in the scanner's own dialog meanwhile, so the limit is generous.
inline constexpr std::chrono::minutes scannerTimeLimit{30};

// One page from a scanner through the system's scanner dialog (Windows Image
// Acquisition, by PowerShell): its JPEG bytes, or none when the user cancelled.
// Fails with AppError: no scanner, a failed scan, no PowerShell on this system.
QCoro::Task<std::optional<QByteArray>> scanFromScanner(std::chrono::milliseconds timeLimit = scannerTimeLimit);

}  // namespace app
