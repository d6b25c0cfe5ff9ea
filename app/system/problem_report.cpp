/*
 * Builds a problem report and brings it to the user. makeReport takes the two texts that
 * reportText and reportSettingsText make, packs them into a ZIP, writes it in the background and
 * then tries Outlook through a PowerShell script. The ZIP is on disk before Outlook is asked, so a
 * mail that cannot be prepared loses nothing and the folder is shown instead. An AppError up to
 * the write reaches the caller; one from the mail step counts as "not ready".
 */
#include "app/system/problem_report.h"

#include "app/orders/zip_archive_p.h"
#include "app/system/desktop_programs.h"
#include "app/system/program_info.h"
#include "platform/background_work.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/free_file_name.h"
#include "platform/powershell_script.h"
#include "platform/system_kind.h"

#include <QDir>
#include <QList>
#include <QSysInfo>

#include <utility>

namespace app {

namespace {

// The values come in as parameters and are not pasted into the script text, so quotes or line
// breaks in a description cannot change what runs. 'Stop' ends the script at the first failing
// step, so a mail whose attachment could not be added is not displayed. Display opens the mail for
// the user and does not send it.
constexpr char outlookScript[] = R"(param([string]$To, [string]$Subject, [string]$Body, [string]$File)
$ErrorActionPreference = 'Stop'
$outlook = New-Object -ComObject Outlook.Application
$mail = $outlook.CreateItem(0)
$mail.To = $To
$mail.Subject = $Subject
$mail.Body = $Body
[void]$mail.Attachments.Add($File)
$mail.Display()
)";

// Called inside makeReport's background job, so the packing does not hold up the calling thread.
QByteArray zipOf(const ZipEntries &entries)
{
    std::optional<QByteArray> archive = zipArchive(entries);
    if (!archive)
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία της αναφοράς."));
    return *std::move(archive);
}

QString reportFolder()
{
    if (const auto desktop = platform::desktopDir())
        return *desktop;
    if (const auto temp = platform::tempDir())
        return *temp;
    // Neither folder is known, so the report ends before anything is packed or written.
    throw platform::AppError(QStringLiteral("Δεν βρέθηκε φάκελος για την αναφορά."));
}

QString systemName()
{
    return platform::onWindows() ? QStringLiteral("Windows") : QSysInfo::prettyProductName();
}

QCoro::Task<bool> outlookMailReady(QString zipPath, QString description, QString installationCode,
                                   std::chrono::milliseconds timeLimit)
{
    platform::PowerShellScript script;
    script.fileName = QStringLiteral("brevanto_report.ps1");
    script.text = outlookScript;
    // Names and values alternate, and the names must match the script's param block. With an empty
    // description the body is the closing note alone; otherwise a blank line stands between the
    // two.
    script.arguments = {QStringLiteral("-To"),
                        supportEmail(),
                        QStringLiteral("-Subject"),
                        QStringLiteral("Brevanto: αναφορά προβλήματος (") + installationCode + u')',
                        QStringLiteral("-Body"),
                        (description.isEmpty() ? QString() : description + QStringLiteral("\n\n"))
                            + QStringLiteral("(Η αναφορά είναι συνημμένη.)"),
                        QStringLiteral("-File"),
                        QDir::toNativeSeparators(zipPath)};
    script.timeLimit = timeLimit;
    try {
        // Kept in a local so that the folder object lives until the run that uses its path has
        // ended.
        const auto folder = platform::privateTempFolder();
        QCoro::Task<platform::ProcessOutcome> running = platform::runPowerShell(std::move(script), folder->path());
        const platform::ProcessOutcome outcome = co_await std::move(running);
        co_return outcome.exitCode == 0;
    } catch (const platform::AppError &) {
        co_return false;
    }
}

}  // namespace

QString reportText(const ReportFacts &facts)
{
    QStringList lines{
        QStringLiteral("Brevanto %1 (%2)").arg(programVersion(), systemName()),
        QStringLiteral("Ημερομηνία: ") + facts.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
        QStringLiteral("Κωδικός υπολογιστή: ") + facts.installationCode,
        QStringLiteral("Email: ") + facts.mailLabel,
        QStringLiteral("Κατάλογος: %1 είδη").arg(facts.catalogItems),
    };
    if (facts.error)
        lines << QStringLiteral("Σφάλμα: ") + *facts.error;
    if (facts.warning)
        lines << QStringLiteral("Προειδοποίηση: ") + *facts.warning;
    // The empty string gives a blank line before the heading.
    lines << QString() << QStringLiteral("Περιγραφή:")
          << (facts.description.isEmpty() ? QStringLiteral("-") : facts.description);
    return lines.join(u'\n');
}

QString reportSettingsText(const Settings &settings)
{
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw and
    // lose the whole report. The false keeps Greek letters readable instead of writing them as
    // escapes.
    return QString::fromStdString(settings.toJson().dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QCoro::Task<ReportOutcome> makeReport(QString info, QString settings, QString description, QString installationCode,
                                      QDateTime at, std::chrono::milliseconds timeLimit)
{
    const QString folder = reportFolder();
    // The name is exact to the minute: two reports made at 14:05 both ask for the ending
    // "-1405.zip", and writeUnderFreeName has to find another name for the second.
    const QString name =
        QStringLiteral("Brevanto-αναφορά-") + at.toString(QStringLiteral("yyyyMMdd-HHmm")) + QStringLiteral(".zip");
    const ZipEntries entries{{QStringLiteral("πληροφορίες.txt"), info.toUtf8()},
                             {QStringLiteral("ρυθμίσεις.json"), settings.toUtf8()}};
    QCoro::Task<QString> writing = platform::inBackground(
        [folder, name, entries] { return platform::writeUnderFreeName(folder, name, zipOf(entries)); });
    const QString zipPath = co_await std::move(writing);
    QCoro::Task<bool> mailing = outlookMailReady(zipPath, description, installationCode, timeLimit);
    const bool ready = co_await std::move(mailing);
    if (ready)
        co_return ReportOutcome{zipPath, QStringLiteral("outlook")};
    showInFolder(zipPath);
    co_return ReportOutcome{zipPath, QString()};
}

}  // namespace app
