/*
 * Gets one page by running a PowerShell script that opens the Windows scanner dialog and saves the
 * image into a private temporary folder. The exit code tells a failed scan from the rest, and the
 * presence of the image file then tells a scanned page from a cancelled dialog. Failures leave as
 * AppError with a text for the user.
 */
#include "app/scans/scanner.h"

#include "platform/powershell_script.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace app {

namespace {

// Errors go to standard error in UTF-8, so that a Greek system's message arrives whole.
constexpr char scanScript[] = R"(param([string]$Out)
$ErrorActionPreference = 'Stop'
try { [Console]::OutputEncoding = [System.Text.Encoding]::UTF8 } catch { }
try {
    $dialog = New-Object -ComObject WIA.CommonDialog
    $image = $dialog.ShowAcquireImage(1, 1, 0, '{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}', $false, $true, $false)
} catch {
    [Console]::Error.WriteLine($_.Exception.Message)
    exit 2
}
if ($image -ne $null) {
    $image.SaveFile($Out)
    Write-Output 'ok'
}
)";

// Two texts, looked for anywhere in the message, mean that no scanner was found. Any other failure
// shows only its first line.
platform::AppError scanFailure(const QByteArray &errorOutput)
{
    const QString error = QString::fromUtf8(errorOutput).trimmed();
    if (error.contains(QStringLiteral("0x80210015")) || error.toLower().contains(QStringLiteral("no wia")))
        return platform::AppError(QStringLiteral("Δεν βρέθηκε σαρωτής. Είναι συνδεδεμένος και ανοιχτός;"));
    const QString firstLine = error.section(u'\n', 0, 0).trimmed();
    return platform::AppError(QStringLiteral("Η σάρωση δεν έγινε: {0}"), {firstLine});
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> scanFromScanner(std::chrono::milliseconds timeLimit)
{
    // Held until the coroutine ends, because both the script's run and the reading of the page use
    // its path.
    const auto folder = platform::privateTempFolder();
    const QString output =
        QDir(folder->path()).filePath(QStringLiteral("brevanto_scan_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
    platform::PowerShellScript script;
    script.fileName = QStringLiteral("brevanto_scan.ps1");
    script.text = scanScript;
    // Starts PowerShell in a single-threaded apartment, which COM dialogs expect.
    script.options = {QStringLiteral("-STA")};
    script.arguments = {QDir::toNativeSeparators(output)};
    script.timeLimit = timeLimit;
    platform::ProcessOutcome outcome;
    try {
        QCoro::Task<platform::ProcessOutcome> scanning = platform::runPowerShell(std::move(script), folder->path());
        outcome = co_await std::move(scanning);
    } catch (const platform::ProgramMissing &) {
        throw platform::AppError(QStringLiteral("Η σάρωση από σαρωτή δεν είναι διαθέσιμη σε αυτό το σύστημα."));
    }
    if (outcome.exitCode != 0)
        throw scanFailure(outcome.errorOutput);
    QFile page(output);
    // On a cancelled dialog the script saves nothing yet still exits with 0, so a missing file is
    // no error here.
    if (!page.exists())
        co_return std::nullopt;
    if (!page.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Η σάρωση δεν έγινε: η σελίδα δεν διαβάζεται."));
    QByteArray bytes = page.readAll();
    page.close();
    page.remove();
    co_return bytes;
}

}  // namespace app
