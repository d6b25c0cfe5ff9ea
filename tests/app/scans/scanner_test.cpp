/*
 * Runs scanFromScanner with a shell script standing in for PowerShell, and checks the page bytes,
 * the command line, the script text and the error messages. The fixture sends the app's folders to
 * a temporary one, so leftInTemp shows whatever a scan failed to delete. A fake has to exist
 * before the scan starts and stay alive until it ends.
 */
#include "app/scans/scanner.h"

#include "platform/folders.h"
#include "platform/transport_errors.h"
#include "tests/support/coro.h"
#include "tests/support/fake_powershell.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

class Scanner : public testing::Test {
protected:
    void SetUp() override { platform::overrideFolders(platform::Folders{m_temp.path(), m_temp.path(), m_temp.path()}); }
    // Runs before m_temp is destroyed, so the override never points at a deleted folder.
    void TearDown() override { platform::overrideFolders(std::nullopt); }

    // Without NoDotAndDotDot the list would hold "." and ".." and could not be empty.
    QStringList leftInTemp() const { return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir m_temp;
};

TEST_F(Scanner, GivesTheScannedPageAndLeavesNoFileBehind)
{
    // The page goes to the last argument, as the script saves it.
    FakePowerShell powershell("for out; do :; done\nprintf 'JPEG\\377' > \"$out\"\necho ok\n");
    // The shell's \377 is the byte 0xFF, which is never valid in UTF-8, so a result passed through
    // text decoding would differ. The "ok" on standard output is not part of the page.
    EXPECT_EQ(runTask(app::scanFromScanner()), QByteArray("JPEG\xff"));

    const QStringList arguments = powershell.arguments();
    // Five fixed arguments, the script's path and the output path; the size is asserted because
    // the lines below index up to 6.
    ASSERT_EQ(arguments.size(), 7);
    EXPECT_EQ(arguments.mid(0, 5),
              (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-STA"), QStringLiteral("-ExecutionPolicy"),
                           QStringLiteral("Bypass"), QStringLiteral("-File")}));
    EXPECT_TRUE(arguments[5].startsWith(m_temp.path() + u'/') && arguments[5].endsWith(u"/brevanto_scan.ps1"));
    EXPECT_TRUE(QFileInfo(arguments[6])
                    .fileName()
                    .contains(QRegularExpression(QStringLiteral("^brevanto_scan_\\d{13}\\.jpg$"))))
        << arguments[6].toStdString();
    // The script file itself is deleted by now, as the last check shows, so its text comes from
    // the fake.
    const QByteArray script = powershell.script();
    // The first three bytes are the UTF-8 byte order mark; without it Windows PowerShell reads a
    // script in the system's code page and garbles non-ASCII text.
    EXPECT_TRUE(script.startsWith("\xEF\xBB\xBFparam([string]$Out)"));
    EXPECT_TRUE(script.contains("WIA.CommonDialog") && script.contains("{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}"));
    EXPECT_FALSE(script.contains("brevanto_scan_")) << "the output path is an argument";
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(Scanner, ACancelledDialogGivesNone)
{
    // Success without an output file is how a cancelled dialog looks, and it gives no value
    // instead of an error.
    FakePowerShell powershell("exit 0\n");
    EXPECT_EQ(runTask(app::scanFromScanner()), std::nullopt);
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(Scanner, FailuresBecomeGreekMessages)
{
    // The error code and the plain wording both lead to the same "no scanner" message. Otherwise
    // the first non-blank line of the error output is shown, trimmed of spaces and the carriage
    // return; with no output only the prefix remains.
    const std::pair<QByteArray, QString> cases[] = {
        {"echo 'Exception from HRESULT: 0x80210015' >&2\nexit 2\n",
         QStringLiteral("Δεν βρέθηκε σαρωτής. Είναι συνδεδεμένος και ανοιχτός;")},
        {"echo '  No WIA device found.' >&2\nexit 2\n",
         QStringLiteral("Δεν βρέθηκε σαρωτής. Είναι συνδεδεμένος και ανοιχτός;")},
        {"printf '\\n  Η συσκευή είναι απασχολημένη.\\r\\nγραμμή 2\\n' >&2\nexit 2\n",
         QStringLiteral("Η σάρωση δεν έγινε: Η συσκευή είναι απασχολημένη.")},
        {"exit 1\n", QStringLiteral("Η σάρωση δεν έγινε: ")},
    };
    for (const auto &[then, message] : cases) {
        FakePowerShell powershell(then);
        try {
            runTask(app::scanFromScanner());
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no failure for " << then.toStdString();
        } catch (const platform::AppError &error) {
            EXPECT_EQ(error.message(), message);
        }
    }
    EXPECT_EQ(leftInTemp(), QStringList());
}

TEST_F(Scanner, WithoutPowerShellOrPastItsTimeLimitTheScanFails)
{
    {
        testsupport::FakePrograms programs;
        // PATH now holds only the fakes' folder, to which no PowerShell was added.
        qputenv("PATH", programs.folder().toUtf8());
        try {
            runTask(app::scanFromScanner());
            FAIL() << "no failure";
        } catch (const platform::AppError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Η σάρωση από σαρωτή δεν είναι διαθέσιμη σε αυτό το σύστημα."));
        }
    }
    // With exec, sleep replaces the shell, so ending the process at the limit leaves no child
    // running on.
    FakePowerShell powershell("exec sleep 30\n");
    EXPECT_THROW(runTask(app::scanFromScanner(300ms)), platform::TimeoutError);
    EXPECT_GE(app::scannerTimeLimit, 10min) << "the user works in the dialog meanwhile";
}

}  // namespace
