/*
 * Each operation builds an argument list, hands it to runBridge and turns the trimmed output into
 * mail types. Listing, reading and picking expect JSON, which parsedOutput checks, while
 * markOpened needs only a zero exit code. Every run gets a temporary folder, which also holds a
 * folder name that begins with "-" and the attachments that read loads back. Ids from callers pass
 * checkId before they reach an argument or a path. A failed run ends in AppError, an answer of the
 * wrong shape in FormatError.
 */
#include "mail/outlook_source.h"

#include "engine/format_error.h"
#include "mail/service_fields_p.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "platform/powershell_script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace mail {

namespace {

constexpr char bridgeScript[] =
#include "mail/outlook_bridge.ps1.inc"
    ;

// Listing, reading and marking answer within seconds when Outlook is there; the
// folder picker waits for the user.
constexpr std::chrono::seconds operationLimit{60};
constexpr std::chrono::minutes pickLimit{10};

// The whole text must be hex digits: "00AF" passes, while an empty id, "-Op" or a trailing line
// break does not. An accepted id therefore can't pass for a parameter name or hold a path
// separator.
bool isHexId(const QString &id)
{
    static const QRegularExpression hex(QStringLiteral("\\A[0-9A-Fa-f]+\\z"));
    return hex.match(id).hasMatch();
}

void checkId(const QString &id)
{
    if (!isHexId(id))
        throw platform::AppError(QStringLiteral("Το αναγνωριστικό του μηνύματος δεν είναι έγκυρο."));
}

// Runs one operation of the bridge in a folder of its own and returns its
// trimmed output. A value PowerShell would take for a parameter name (one that
// begins with "-") goes through a file.
QCoro::Task<QByteArray> runBridge(QString folder, QStringList arguments, std::chrono::milliseconds limit)
{
    platform::PowerShellScript script;
    script.fileName = QStringLiteral("brevanto_outlook.ps1");
    script.text = bridgeScript;
    script.arguments = std::move(arguments);
    script.timeLimit = limit;
    platform::ProcessOutcome outcome;
    bool missing = false;
    try {
        QCoro::Task<platform::ProcessOutcome> running = platform::runPowerShell(std::move(script), folder);
        outcome = co_await std::move(running);
    } catch (const platform::ProgramMissing &) {
        missing = true;
    }
    if (missing)
        throw platform::AppError(QStringLiteral("Ο Outlook δεν είναι διαθέσιμος σε αυτό το σύστημα."));
    // The message shows only the first line of the error output, as PowerShell follows it with
    // several lines of position details.
    if (outcome.exitCode != 0)
        throw platform::AppError(
            QStringLiteral("Δεν ήταν δυνατή η ανάγνωση από τον Outlook. Είναι ανοιχτός ο κλασικός Outlook;\n{0}"),
            {QString::fromUtf8(outcome.errorOutput).trimmed().section(u'\n', 0, 0).trimmed()});
    co_return outcome.output.trimmed();
}

// The default Inbox is the script's default: Windows PowerShell drops an empty argument.
QStringList folderArguments(const QString &folder, const QString &workFolder)
{
    if (folder.isEmpty())
        return {};
    // "Orders/New" goes straight on the command line; "-Orders" is written to folder.txt as UTF-8
    // and only that file's path is passed.
    if (!folder.startsWith(u'-'))
        return {QStringLiteral("-Folder"), folder};
    const QString file = QDir(workFolder).filePath(QStringLiteral("folder.txt"));
    platform::writeFileAtomically(file, folder.toUtf8());
    return {QStringLiteral("-FolderFile"), QDir::toNativeSeparators(file)};
}

// `array` names the shape the caller will walk: true for the list of messages, false for a single
// object. Valid JSON of the other shape is refused like unreadable text.
platform::Json parsedOutput(const QByteArray &output, bool array)
{
    const auto parsed = platform::parseJson(output);
    if (!parsed || (array ? !parsed->is_array() : !parsed->is_object()))
        throw engine::FormatError(QStringLiteral("Ο Outlook έδωσε απάντηση που δεν διαβάζεται."));
    return *parsed;
}

// The saved file of one attachment, when it lies inside the attachments' folder.
std::optional<QString> savedFile(const platform::Json &file, const QString &attachmentFolder)
{
    const QString path = platform::textAt(file, "path");
    if (path.isEmpty())
        return std::nullopt;
    // Canonical paths resolve links and "..", so the comparison is between real locations. The
    // file must lie directly in the folder; one in a subfolder is left out too.
    const QFileInfo saved(path);
    const QString inside = QFileInfo(attachmentFolder).canonicalFilePath();
    if (!saved.isFile() || saved.canonicalPath() != inside)
        return std::nullopt;
    return saved.canonicalFilePath();
}

}  // namespace

// Only a reference to the clock is kept, so the clock must outlive the source.
OutlookSource::OutlookSource(QString folder, const platform::Clock &clock) : m_folder(std::move(folder)), m_clock(clock)
{}

QString OutlookSource::label() const
{
    return QStringLiteral("Outlook · ") + (m_folder.isEmpty() ? QStringLiteral("Εισερχόμενα") : m_folder);
}

QCoro::Task<QList<MailHeader>> OutlookSource::list(int days)
{
    const auto work = platform::privateTempFolder();
    QCoro::Task<QByteArray> running =
        runBridge(work->path(),
                  QStringList{QStringLiteral("-Op"), QStringLiteral("list")} + folderArguments(m_folder, work->path())
                      + QStringList{QStringLiteral("-Days"), QString::number(days)},
                  operationLimit);
    const QByteArray output = co_await std::move(running);
    QList<MailHeader> headers;
    // No output at all counts as no messages and must return before parsedOutput, which expects an
    // array.
    if (output.isEmpty())
        co_return headers;
    for (const platform::Json &message : parsedOutput(output, true)) {
        QDateTime date = QDateTime::fromString(platform::textAt(message, "date"), QStringLiteral("yyyy-MM-ddTHH:mm"));
        // The script's date has no zone. Its wall time is kept and placed in the clock's zone, not
        // converted: "2024-03-05T09:30" stays 09:30 there.
        if (date.isValid())
            date = QDateTime(date.date(), date.time(), m_clock.timeZone());
        // A message whose date is missing or unreadable is still listed, under the current time.
        headers.append(MailHeader{platform::textAt(message, "id"), platform::textAt(message, "email"),
                                  platform::textAt(message, "name"), platform::textAt(message, "subject"),
                                  toMinute(date.isValid() ? date : m_clock.now(), m_clock.timeZone()),
                                  platform::flagAt(message, "att")});
    }
    co_return headers;
}

QCoro::Task<MailRead> OutlookSource::read(QString id)
{
    checkId(id);
    const auto work = platform::privateTempFolder();
    // The id becomes part of a folder name, so checkId has to run first. Sixteen digits keep the
    // path short, and two ids that share them don't collide because each read has its own work
    // folder.
    const QString attachmentFolder = QDir(work->path()).filePath(QStringLiteral("brevanto_att_") + id.left(16));
    if (!QDir().mkpath(attachmentFolder))
        throw platform::AppError(QStringLiteral("Δεν ήταν δυνατή η δημιουργία προσωρινού φακέλου."));
    QCoro::Task<QByteArray> running =
        runBridge(work->path(),
                  {QStringLiteral("-Op"), QStringLiteral("read"), QStringLiteral("-Id"), id, QStringLiteral("-Out"),
                   QDir::toNativeSeparators(attachmentFolder)},
                  operationLimit);
    const QByteArray output = co_await std::move(running);
    // Unlike in list, empty output is no valid answer here: a message must come back as an object.
    const platform::Json message = parsedOutput(output, false);
    Attachments attachments;
    Notes notes;
    const auto files = message.find("files");
    if (files != message.end() && files->is_array()) {
        for (const platform::Json &file : *files) {
            const QString name = platform::textAt(file, "name");
            const auto path = savedFile(file, attachmentFolder);
            QFile saved(path.value_or(QString()));
            // One attachment that can't be loaded doesn't fail the message: it leaves a note with
            // its name and the loop goes on. The path is tested first, since without one the QFile
            // has no name to open.
            if (!path || !saved.open(QIODevice::ReadOnly)) {
                notes.append(base::UserText(
                    QStringLiteral("Το συνημμένο «{0}» δεν αποθηκεύτηκε από τον Outlook και παραλείφθηκε."), {name}));
                continue;
            }
            QCoro::Task<> adding = attachments.add(name, saved.readAll());
            co_await std::move(adding);
        }
    }
    co_return readMessage(platform::textAt(message, "email"), platform::textAt(message, "name"),
                          platform::textAt(message, "subject"), platform::textAt(message, "body"), attachments, notes);
}

QCoro::Task<> OutlookSource::markOpened(QString id)
{
    // The id is checked before any folder is made or script started, so a malformed one fails at
    // once.
    checkId(id);
    const auto work = platform::privateTempFolder();
    QCoro::Task<QByteArray> running = runBridge(
        work->path(), {QStringLiteral("-Op"), QStringLiteral("mark"), QStringLiteral("-Id"), id}, operationLimit);
    co_await std::move(running);
}

std::unique_ptr<OutlookSource> createOutlook(QString folder)
{
    return std::make_unique<OutlookSource>(std::move(folder));
}

QCoro::Task<std::optional<QString>> pickOutlookFolder()
{
    const auto work = platform::privateTempFolder();
    QCoro::Task<QByteArray> running =
        runBridge(work->path(), {QStringLiteral("-Op"), QStringLiteral("pick")}, pickLimit);
    const QByteArray output = co_await std::move(running);
    const platform::Json answer = parsedOutput(output, false);
    // An answer without "path" is a cancelled pick. A path that is present but empty is still
    // returned as a choice, which OutlookSource takes as the default Inbox.
    if (!answer.contains("path"))
        co_return std::nullopt;
    co_return platform::textAt(answer, "path");
}

}  // namespace mail
