/*
 * Runs OutlookSource and pickOutlookFolder against a fake PowerShell whose shell body is written
 * by the test: what it prints is the bridge's answer, what it writes to stderr is the reason of a
 * failure, and the arguments it received are recorded. In this way the tests fix both the command
 * line and the handling of the answer. A fake has to be created before the call it serves, and the
 * newest one is the one that runs.
 */
#include "mail/outlook_source.h"

#include "tests/mail_services/checks.h"
#include "tests/mail_services/source_test_time.h"
#include "tests/support/fake_powershell.h"
#include "tests/support/fixed_clock.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace mail;
using testsupport::runTask;

using testsupport::athens;
using testsupport::testNow;

namespace {

// Shell lines for the fake PowerShell: the value after an argument's name.
QByteArray valueOf(const char *name, const char *variable)
{
    // The loop goes through the arguments and remembers the previous one: for "-Out /tmp/x" it
    // meets /tmp/x while prev is -Out and sets out=/tmp/x. Both words go into the script unquoted,
    // so they must be plain.
    return QByteArray("prev=; for a in \"$@\"; do [ \"$prev\" = ") + name + " ] && " + variable
           + "=$a; prev=$a; done\n";
}

TEST(OutlookSource, ListsTheFolderAsTheBridgeGivesIt)
{
    FakePowerShell powershell(
        R"(printf '[{"id":"00AB","date":"2026-03-10T09:15","email":"a@b.gr","name":"Κάβα","subject":"Παραγγελία","att":true},{"id":"00CD","date":"soon"}]\n')");
    testsupport::FixedClock clock(testNow, athens);
    OutlookSource source(QStringLiteral("Inbox/Orders"), clock);
    EXPECT_EQ(source.label(), QStringLiteral("Outlook · Inbox/Orders"));
    const QList<MailHeader> headers = runTask(source.list(5));

    const QStringList arguments = powershell.arguments();
    ASSERT_EQ(arguments.size(), 11);
    EXPECT_EQ(arguments.mid(0, 4), (QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
                                                QStringLiteral("Bypass"), QStringLiteral("-File")}));
    EXPECT_TRUE(arguments.at(4).endsWith(QStringLiteral("/brevanto_outlook.ps1")));
    EXPECT_EQ(arguments.mid(5),
              (QStringList{QStringLiteral("-Op"), QStringLiteral("list"), QStringLiteral("-Folder"),
                           QStringLiteral("Inbox/Orders"), QStringLiteral("-Days"), QStringLiteral("5")}));
    // Windows PowerShell reads a script without a byte order mark in the system's code page, so
    // the UTF-8 mark has to come first.
    EXPECT_TRUE(powershell.script().startsWith("\xEF\xBB\xBFparam("));

    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers.at(0).id, QStringLiteral("00AB"));
    EXPECT_EQ(headers.at(0).fromEmail, QStringLiteral("a@b.gr"));
    EXPECT_EQ(headers.at(0).fromName, QStringLiteral("Κάβα"));
    EXPECT_EQ(headers.at(0).subject, QStringLiteral("Παραγγελία"));
    // A date without a zone is local time: 09:15 stays 09:15.
    EXPECT_EQ(headers.at(0).date, QDateTime(QDate(2026, 3, 10), QTime(9, 15), athens));
    EXPECT_TRUE(headers.at(0).hasAttachments);
    // "soon" is no date, so the header takes the clock's time, to the minute.
    EXPECT_EQ(headers.at(1).date, QDateTime(QDate(2026, 3, 10), QTime(14, 0), athens));
    EXPECT_FALSE(headers.at(1).hasAttachments);
}

TEST(OutlookSource, AFolderThatLooksLikeAnOptionTravelsInAFile)
{
    // PowerShell would take a value that begins with a dash for a parameter name, so the folder
    // goes into a file and the file's path is passed. The fake prints that file to stderr, which
    // brings its content into the failure text.
    FakePowerShell powershell(valueOf("-FolderFile", "file") + "cat \"$file\" >&2; exit 1\n");
    OutlookSource source(QStringLiteral("-Op pick"));
    EXPECT_EQ(
        failureOf(source.list(3)),
        QStringLiteral("Δεν ήταν δυνατή η ανάγνωση από τον Outlook. Είναι ανοιχτός ο κλασικός Outlook;\n-Op pick"));
    EXPECT_FALSE(powershell.arguments().contains(QStringLiteral("-Op pick")));

    FakePowerShell inbox("exit 0\n");
    // Braces are needed, since parentheses here would declare a function. An empty folder stands
    // for the inbox and sends no -Folder argument.
    OutlookSource defaultInbox{QString()};
    EXPECT_EQ(defaultInbox.label(), QStringLiteral("Outlook · Εισερχόμενα"));
    EXPECT_TRUE(runTask(defaultInbox.list(3)).isEmpty());
    EXPECT_EQ(inbox.arguments().mid(5), (QStringList{QStringLiteral("-Op"), QStringLiteral("list"),
                                                     QStringLiteral("-Days"), QStringLiteral("3")}));
}

TEST(OutlookSource, ReadsTheBodyAndTheSavedAttachmentsInsideTheirFolderOnly)
{
    // One attachment saved, one the bridge could not save, one said to lie outside the folder.
    FakePowerShell powershell(
        valueOf("-Out", "out") + "printf 'PK' > \"$out/1_order.docx\"\n"
        + R"(printf '{"email":"a@b.gr","name":"Κάβα","subject":"Σ","date":"2026-03-10T09:15","body":"2 κιβ σόδα\\r\\n1 τονικ","files":[)"
        + R"({"name":"order.docx","path":"%s/1_order.docx"},{"name":"lost.pdf","path":""},{"name":"passwd","path":"/etc/passwd"}]}' "$out")");
    OutlookSource source{QString()};
    const MailRead read = runTask(source.read(QStringLiteral("00ABcd")));
    // The two files without a usable copy get the same note, whether the path is empty or lies
    // outside the -Out folder. These notes come before the remark on order.docx, although that
    // file is first in the answer.
    expectRead(read, {QStringLiteral("a@b.gr"),
                      QStringLiteral("Κάβα"),
                      QStringLiteral("Σ"),
                      QStringLiteral("2 κιβ σόδα\r\n1 τονικ"),
                      {QStringLiteral("2 κιβ σόδα"), QStringLiteral("1 τονικ")},
                      {QStringLiteral("Το συνημμένο «lost.pdf» δεν αποθηκεύτηκε από τον Outlook και παραλείφθηκε."),
                       QStringLiteral("Το συνημμένο «passwd» δεν αποθηκεύτηκε από τον Outlook και παραλείφθηκε."),
                       QStringLiteral("order.docx: τύπος αρχείου που δεν διαβάζεται")}});
    const QStringList arguments = powershell.arguments();
    EXPECT_EQ(arguments.mid(5, 4), (QStringList{QStringLiteral("-Op"), QStringLiteral("read"), QStringLiteral("-Id"),
                                                QStringLiteral("00ABcd")}));
    EXPECT_EQ(arguments.at(9), QStringLiteral("-Out"));
    EXPECT_TRUE(QDir(arguments.at(10)).dirName().startsWith(QStringLiteral("brevanto_att_")));
    // The folder lasts no longer than the read, so whatever is needed from an attachment must be
    // taken before it ends.
    EXPECT_FALSE(QDir(arguments.at(10)).exists());
}

TEST(OutlookSource, RefusesAnIdThatIsNoHexadecimalEntryId)
{
    FakePowerShell powershell("printf '{}'\n");
    OutlookSource source{QString()};
    // The id is checked before PowerShell is started, as ran() shows afterwards. 0x1F fails on its
    // x and the empty id is refused too, while lower-case digits pass.
    for (const QString &id :
         {QStringLiteral("00AB -Op pick"), QStringLiteral("-Op"), QString(), QStringLiteral("0x1F")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(failureOf(source.read(id)), QStringLiteral("Το αναγνωριστικό του μηνύματος δεν είναι έγκυρο."));
        EXPECT_EQ(failureOf(source.markOpened(id)), QStringLiteral("Το αναγνωριστικό του μηνύματος δεν είναι έγκυρο."));
    }
    EXPECT_FALSE(powershell.ran());
    runTask(source.markOpened(QStringLiteral("00ab")));
    EXPECT_EQ(powershell.arguments().mid(5), (QStringList{QStringLiteral("-Op"), QStringLiteral("mark"),
                                                          QStringLiteral("-Id"), QStringLiteral("00ab")}));
}

TEST(OutlookSource, BridgeAnswersAndFailures)
{
    const struct {
        const char *name;
        QByteArray then;
        QString message;
    } cases[] = {
        {"Outlook missing", "echo 'Class not registered\nat line 3' >&2\nexit 1\n",
         QStringLiteral(
             "Δεν ήταν δυνατή η ανάγνωση από τον Outlook. Είναι ανοιχτός ο κλασικός Outlook;\nClass not registered")},
        {"not JSON", "echo 'WARNING: x'\n", QStringLiteral("Ο Outlook έδωσε απάντηση που δεν διαβάζεται.")},
        {"an object for a list", "echo '{}'\n", QStringLiteral("Ο Outlook έδωσε απάντηση που δεν διαβάζεται.")},
        {"nothing at all", "exit 0\n", QStringLiteral("(no failure)")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        FakePowerShell powershell(entry.then);
        OutlookSource source{QString()};
        EXPECT_EQ(failureOf(source.list(3)), entry.message);
    }
    {
        FakePowerShell powershell("printf '{}'\n");
        // An object without a path means that no folder was chosen, which is not a failure.
        EXPECT_EQ(runTask(pickOutlookFolder()), std::nullopt);
        EXPECT_EQ(powershell.arguments().mid(5), (QStringList{QStringLiteral("-Op"), QStringLiteral("pick")}));
    }
    FakePowerShell powershell(R"(printf '{"path":"Αρχείο/Παραγγελίες"}')");
    EXPECT_EQ(runTask(pickOutlookFolder()), QStringLiteral("Αρχείο/Παραγγελίες"));
    {
        testsupport::FakePrograms none;
        // PATH is reduced to a folder to which no program was added, so no PowerShell can be
        // found, the fake above included.
        qputenv("PATH", none.folder().toUtf8());
        // The temporary source lives to the end of the full expression, long enough for its task
        // to run.
        EXPECT_EQ(failureOf(OutlookSource(QString()).list(3)),
                  QStringLiteral("Ο Outlook δεν είναι διαθέσιμος σε αυτό το σύστημα."));
    }
}

}  // namespace
