/*
 * Builds the problem report: a text of facts and the settings as JSON, zipped onto the desktop or,
 * without one, into the temporary folder. A PowerShell script then has Outlook open a mail with
 * the zip attached. If that fails, takes too long or cannot be tried, the zip is shown in its
 * folder instead and the outcome names no mail. The first tests call the report functions with
 * fixed texts, and the last two go through AppState, which gathers the facts itself.
 */
#include "app/app_state.h"
#include "app/system/problem_report.h"
#include "app/system/program_info.h"

#include "engine/catalog.h"
#include "platform/folders.h"
#include "platform/json.h"
#include "platform/system_kind.h"
#include "tests/support/coro.h"
#include "tests/support/fake_powershell.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/python_oracle.h"
#include "tests/support/scripted_source.h"
#include "tests/support/secret_stores.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

// The parts below ten show the padding: 09:05:04.032 in the text and 20260307-0905 in the file
// name.
const QDateTime reportTime(QDate(2026, 3, 7), QTime(9, 5, 4, 32));

struct ZipEntry {
    // Flag 0x800 of a zip entry marks its name as UTF-8. Without it another program may read the
    // Greek names in an old code page.
    bool utf8Name;
    QString text;
};

// The archive as Python's zipfile reads it.
std::map<QString, ZipEntry> unzip(const QString &path)
{
    // The path goes in through standard input. Each entry comes back as one line of JSON, where
    // line breaks inside a text are escaped, so splitting the output into lines cannot cut an
    // entry in two.
    const QStringList lines = testsupport::runPython(QStringLiteral(R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.stdin.readline().rstrip('\n')) as archive:
    for info in archive.infolist():
        print(json.dumps([info.filename, bool(info.flag_bits & 0x800), archive.read(info).decode('utf-8')]))
)"),
                                                     {path});
    // Entries are keyed by name, so a name that occurred twice would count once.
    std::map<QString, ZipEntry> entries;
    for (const QString &line : lines) {
        const platform::Json entry = *platform::parseJson(line.toUtf8());
        entries[platform::fromUtf8(entry[0].get<std::string>())] = {entry[1].get<bool>(),
                                                                    platform::fromUtf8(entry[2].get<std::string>())};
    }
    return entries;
}

// Keeps every folder the report uses inside one temporary directory and counts the system as
// Windows unless a test says otherwise. The overrides are undone in TearDown, before m_root and
// its files go.
class ProblemReport : public testing::Test {
protected:
    void SetUp() override
    {
        // The desktop has to exist, because a missing one sends the zip to the temporary folder.
        QDir().mkpath(desktop());
        QDir().mkpath(temp());
        platform::overrideFolders(
            platform::Folders{m_root.filePath(QStringLiteral("support")), m_root.path(), temp(), desktop()});
        platform::overrideOnWindows(true);
    }
    void TearDown() override
    {
        platform::overrideOnWindows(std::nullopt);
        platform::overrideFolders(std::nullopt);
    }

    QString desktop() const { return m_root.filePath(QStringLiteral("Επιφάνεια εργασίας")); }
    QString temp() const { return m_root.filePath(QStringLiteral("temp")); }

    // Fixed texts, code and time make the zip's name and content predictable. The limit can be
    // shortened for a PowerShell that never ends.
    app::ReportOutcome report(const QString &description, std::chrono::milliseconds limit = app::outlookTimeLimit)
    {
        return runTask(app::makeReport(QStringLiteral("πληροφορίες\nγραμμή 2"), QStringLiteral("{\n \"demo\": true\n}"),
                                       description, QStringLiteral("K7-42"), reportTime, limit));
    }

    QTemporaryDir m_root;
};

TEST_F(ProblemReport, TheInformationTextListsTheFactsAndTheDescription)
{
    // With no error and no warning their lines are left out altogether, while an empty description
    // still shows as a dash.
    app::ReportFacts facts{
        reportTime, QStringLiteral("K7-42"), QStringLiteral("Χωρίς λογαριασμό email"), 1234, std::nullopt, std::nullopt,
        QString()};
    EXPECT_EQ(app::reportText(facts), QStringLiteral("Brevanto 1.4.11 (Windows)\n"
                                                     "Ημερομηνία: 2026-03-07 09:05:04.032\n"
                                                     "Κωδικός υπολογιστή: K7-42\n"
                                                     "Email: Χωρίς λογαριασμό email\n"
                                                     "Κατάλογος: 1234 είδη\n"
                                                     "\n"
                                                     "Περιγραφή:\n"
                                                     "-"));
    // The error comes before the warning, both directly after the catalogue line, and the line
    // break in the description is kept.
    facts.error = QStringLiteral("Δεν συνδέθηκε.");
    facts.warning = QStringLiteral("Λείπει ο κατάλογος.");
    facts.description = QStringLiteral("Δεν ανοίγει\nτο Excel.");
    EXPECT_TRUE(app::reportText(facts).endsWith(QStringLiteral("Κατάλογος: 1234 είδη\n"
                                                               "Σφάλμα: Δεν συνδέθηκε.\n"
                                                               "Προειδοποίηση: Λείπει ο κατάλογος.\n"
                                                               "\n"
                                                               "Περιγραφή:\n"
                                                               "Δεν ανοίγει\nτο Excel.")));
}

TEST_F(ProblemReport, SavesTheZipOnTheDesktopAndHasOutlookOpenAMailWithIt)
{
    FakePowerShell powershell("exit 0\n");
    // Quotes, a backtick and $(...) would be changed or run if the description passed through a
    // shell or were pasted into the script. It must arrive as typed.
    const app::ReportOutcome outcome = report(QStringLiteral("Δεν ανοίγει; $(rm -rf ~) '\"`"));
    const QString zipPath = QDir(desktop()).filePath(QStringLiteral("Brevanto-αναφορά-20260307-0905.zip"));
    EXPECT_EQ(outcome.zipPath, zipPath);
    EXPECT_EQ(outcome.mail, QStringLiteral("outlook"));

    const QStringList arguments = powershell.arguments();
    // 13 is four words of options, the script's path, and four names with their values.
    ASSERT_EQ(arguments.size(), 13);
    EXPECT_EQ(arguments.mid(0, 4), (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
                                                QStringLiteral("Bypass"), QStringLiteral("-File")}));
    // The script lies in a folder of its own below the temporary one, since its path ends in a
    // slash and a fixed name.
    EXPECT_TRUE(arguments[4].startsWith(temp() + u'/')) << arguments[4].toStdString();
    EXPECT_TRUE(arguments[4].endsWith(QStringLiteral("/brevanto_report.ps1")));
    EXPECT_FALSE(QFile::exists(arguments[4])) << "the script goes with its run";
    EXPECT_EQ(arguments.mid(5),
              (QStringList{QStringLiteral("-To"), app::supportEmail(), QStringLiteral("-Subject"),
                           QStringLiteral("Brevanto: αναφορά προβλήματος (K7-42)"), QStringLiteral("-Body"),
                           QStringLiteral("Δεν ανοίγει; $(rm -rf ~) '\"`\n\n(Η αναφορά είναι συνημμένη.)"),
                           QStringLiteral("-File"), zipPath}));
    const QByteArray script = powershell.script();
    // The byte order mark makes Windows PowerShell read the script as UTF-8. The parameter names
    // here must match those in the argument list above.
    EXPECT_TRUE(script.startsWith("\xEF\xBB\xBFparam([string]$To, [string]$Subject, [string]$Body, [string]$File)"));
    EXPECT_TRUE(script.contains("Outlook.Application"));
    EXPECT_FALSE(script.contains("K7-42") || script.contains(app::supportEmail().toUtf8())) << "values are arguments";

    const auto entries = unzip(zipPath);
    ASSERT_EQ(entries.size(), 2u);
    const ZipEntry &info = entries.at(QStringLiteral("πληροφορίες.txt"));
    const ZipEntry &settings = entries.at(QStringLiteral("ρυθμίσεις.json"));
    EXPECT_TRUE(info.utf8Name && settings.utf8Name);
    EXPECT_EQ(info.text, QStringLiteral("πληροφορίες\nγραμμή 2"));
    EXPECT_EQ(settings.text, QStringLiteral("{\n \"demo\": true\n}"));
}

TEST_F(ProblemReport, WhenOutlookCannotPrepareTheMailTheZipIsShownInItsFolder)
{
    // The failing script names Outlook.Application on its error output and exits with 1. The empty
    // script marks the case without any PowerShell.
    const std::pair<const char *, QByteArray> failures[] = {
        {"PowerShell fails", "echo 'Outlook.Application' >&2\nexit 1\n"},
        {"PowerShell hangs", "exec sleep 30\n"},
        {"no PowerShell", {}},
    };
    for (const auto &[what, then] : failures) {
        for (const bool windows : {true, false}) {
            FakePowerShell powershell(then);
            // The fake program is put in place even for an empty script, so it has to be removed
            // by hand to leave none.
            if (then.isEmpty())
                QFile::remove(powershell.programs().folder() + QStringLiteral("/powershell"));
            powershell.programs().addRecorder(QStringLiteral("explorer"));
            powershell.programs().addRecorder(QStringLiteral("xdg-open"));
            platform::overrideOnWindows(windows);
            const QByteArray path = qgetenv("PATH");
            // The fakes come first so that they win, and the system folders stay because the
            // hanging script needs the real sleep.
            qputenv("PATH", powershell.programs().folder().toUtf8() + ":/usr/bin:/bin");
            // One second is far below the 30 the hanging script sleeps, so the limit is what ends
            // the wait.
            const app::ReportOutcome outcome = report(QString(), 1s);
            qputenv("PATH", path);
            EXPECT_EQ(outcome.mail, QString()) << what;
            EXPECT_TRUE(QFile::exists(outcome.zipPath)) << what;
            // Explorer can select the zip itself and takes that as two arguments. xdg-open is
            // given the folder, since opening the zip would start an archive program.
            const QStringList shown =
                windows ? QStringList{QStringLiteral("/select,"), outcome.zipPath} : QStringList{desktop()};
            EXPECT_EQ(powershell.programs().awaitRecordedArguments(windows ? QStringLiteral("explorer")
                                                                           : QStringLiteral("xdg-open")),
                      shown)
                << what;
            if (!then.isEmpty()) {
                // Five arguments lead up to the script's path, then -To and -Subject take two
                // each, so -Body stands at index 9 and its value at 10.
                EXPECT_EQ(powershell.arguments().mid(9, 2),
                          (QStringList{QStringLiteral("-Body"), QStringLiteral("(Η αναφορά είναι συνημμένη.)")}))
                    << "an empty description leaves only the note";
            }
        }
    }
}

TEST_F(ProblemReport, WithoutADesktopTheZipGoesToTheTemporaryFolderAndNeverReplacesAnother)
{
    // The desktop is named here but was never created, which must count as having none.
    platform::overrideFolders(platform::Folders{m_root.filePath(QStringLiteral("support")), m_root.path(), temp(),
                                                m_root.filePath(QStringLiteral("no desktop"))});
    FakePowerShell powershell("exit 0\n");
    const QString first = report(QStringLiteral("α")).zipPath;
    // Both reports carry the same minute and so want the same name. The second gets (2) and the
    // first stays as it was.
    const QString second = report(QStringLiteral("β")).zipPath;
    EXPECT_EQ(first, QDir(temp()).filePath(QStringLiteral("Brevanto-αναφορά-20260307-0905.zip")));
    EXPECT_EQ(second, QDir(temp()).filePath(QStringLiteral("Brevanto-αναφορά-20260307-0905 (2).zip")));
}

TEST_F(ProblemReport, TheStatesReportCarriesItsFactsAndSettingsButNoSecret)
{
    auto secrets = std::make_unique<testsupport::MemorySecretStore>();
    // Both passwords contain one distinctive word, so a single search at the end finds either of
    // them.
    secrets->secrets.insert(QStringLiteral("imap_password"), QStringLiteral("πολύ-μυστικό-1"));
    secrets->secrets.insert(QStringLiteral("pylon_password"), QStringLiteral("πολύ-μυστικό-2"));
    const testsupport::FixedClock clock(reportTime, QTimeZone::systemTimeZone());
    // The clock is handed over by address and stays owned by the test. It is declared before the
    // state so that it outlives it.
    app::AppState state(app::StateServices{.secretStore = std::move(secrets), .clock = &clock});
    runTask(state.init());
    app::Settings changed = state.settings();
    // A changed setting shows that the report carries the current settings and not the defaults.
    changed.officeEmail = QStringLiteral("grafeio@example.gr");
    runTask(state.saveSettings(changed));

    FakePowerShell powershell("exit 0\n");
    const app::ReportOutcome outcome = runTask(state.reportProblem(QStringLiteral("Κόλλησε.")));
    EXPECT_EQ(outcome.mail, QStringLiteral("outlook"));
    const auto entries = unzip(outcome.zipPath);
    const QString info = entries.at(QStringLiteral("πληροφορίες.txt")).text;
    const QString settings = entries.at(QStringLiteral("ρυθμίσεις.json")).text;
    // Made at the state's time, as every other record of it.
    EXPECT_EQ(QFileInfo(outcome.zipPath).fileName(), QStringLiteral("Brevanto-αναφορά-20260307-0905.zip"));
    EXPECT_TRUE(info.contains(QStringLiteral("Ημερομηνία: 2026-03-07 09:05:04.032\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("\nΚωδικός υπολογιστή: ") + state.installationCode() + u'\n'));
    EXPECT_TRUE(info.contains(QStringLiteral("Email: Demo email\n")));
    // A state without a catalogue reports 0 items.
    EXPECT_TRUE(info.contains(QStringLiteral("\nΚατάλογος: %1 είδη\n\nΠεριγραφή:\nΚόλλησε.")
                                  .arg(state.catalog() ? state.catalog()->items().size() : 0)));
    // The JSON is compared as a value first. The next check covers its layout, one space of
    // indentation as in the other reports.
    EXPECT_EQ(*platform::parseJson(settings.toUtf8()), state.settings().toJson());
    EXPECT_TRUE(settings.startsWith(QStringLiteral("{\n \"officeEmail\": \"grafeio@example.gr\",\n")));
    EXPECT_FALSE(info.contains(QStringLiteral("μυστικό")) || settings.contains(QStringLiteral("μυστικό")));
    // Index 8 is the value of -Subject, which carries the same installation code as the text.
    EXPECT_EQ(powershell.arguments()[8],
              QStringLiteral("Brevanto: αναφορά προβλήματος (") + state.installationCode() + u')');
}

// What the screens show of the inbox goes into the report: the failure of the
// last listing, then what a listing could not read.
TEST_F(ProblemReport, TheStatesReportCarriesTheInboxFailureAndTheWarning)
{
    testsupport::SourceScript script;
    // The first listing fails with the server's text and the second succeeds with no mail. The
    // errors set below name what a listing could not read.
    script.answers = {{{}, QStringLiteral("Ο διακομιστής αρνήθηκε τη σύνδεση."), {}}, {}};
    script.errors = {base::UserText(QStringLiteral("Δεύτερο email: λάθος κωδικός"))};
    // The maker captures script by reference, so script is declared before the state that keeps
    // the maker.
    const app::SourceMaker scripted = [&script] {
        return testsupport::made(std::make_unique<testsupport::ScriptedSource>(QStringLiteral("scripted"), script));
    };
    app::AppState state(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>(),
                                           .sourceMakers = {{QStringLiteral("scripted"), scripted}}});
    runTask(state.init());
    app::Settings settings = state.settings();
    settings.demo = false;
    // The mail kind picks the maker by its key, so it must be the same word as in sourceMakers.
    settings.mailKind = QStringLiteral("scripted");
    runTask(state.saveSettings(settings, true));
    FakePowerShell powershell("exit 0\n");
    // Each call writes a zip of its own and reads the text back from it, so the two reports do not
    // mix.
    const auto infoOf = [&state] {
        return unzip(runTask(state.reportProblem(QString())).zipPath).at(QStringLiteral("πληροφορίες.txt")).text;
    };

    const QString failed = infoOf();
    // The error covers two lines: the program's sentence with the source's name, then the server's
    // own words.
    EXPECT_TRUE(failed.contains(QStringLiteral("\nΣφάλμα: Δεν ήταν δυνατή η ανάγνωση των email (scripted).\nΟ "
                                               "διακομιστής αρνήθηκε τη σύνδεση.\n")))
        << failed.toStdString();
    // The script already holds its unread part, but a listing that failed has no warning to give.
    EXPECT_FALSE(failed.contains(QStringLiteral("Προειδοποίηση")));

    // The refresh uses up the second answer. Its success clears the earlier error, and the warning
    // appears in its place.
    runTask(state.refresh());
    const QString partial = infoOf();
    EXPECT_TRUE(partial.contains(QStringLiteral("\nΠροειδοποίηση: Δεν διαβάστηκε: Δεύτερο email: λάθος κωδικός\n")))
        << partial.toStdString();
    EXPECT_FALSE(partial.contains(QStringLiteral("Σφάλμα")));
}

}  // namespace
