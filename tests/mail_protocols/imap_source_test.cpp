/*
 * Drives ImapSource, the layer that turns IMAP answers into readable mail headers and contents,
 * against a Dovecot server shared by the suite. account() describes the mailbox, each test builds
 * its own source from it, and the source connects and opens folders by itself as list(), read(),
 * markOpened() and folders() need. Successful calls go through runTask(), and failureOf() yields
 * the message of a failing one. Mail appended by one test stays for the next, so expected counts
 * depend on the arrival times and the folder used. Sending is checked with a separate SMTP peer,
 * and the guessing of SMTP servers needs no connection.
 */
#include "mail/imap_source.h"
#include "mail/smtp_client.h"

#include "engine/learned_store.h"
#include "tests/mail/fixtures.h"
#include "tests/support/coro.h"
#include "tests/support/dovecot.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/peak_memory.h"
#include "tests/support/smtp_peer.h"

#include <QJsonArray>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mail;
using testsupport::failureOf;
using testsupport::runTask;

namespace {

class ImapSourceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new testsupport::DovecotServer;
        ASSERT_TRUE(server->isRunning());
        const QDateTime now = QDateTime::currentDateTime();
        // The 42 seconds are there to be lost: a listing shows times to the minute, and the first
        // test expects 08:15 exactly.
        const QDateTime arrived(now.date().addDays(-1), QTime(8, 15, 42));
        // The first message says it was sent two hours before it arrived, so a test can tell the
        // header's date from the arrival time. The second has a date that cannot be read, and the
        // third has none and is 20 days old.
        uids = server->append(
            QStringLiteral("INBOX"),
            {{"From: =?ISO-8859-7?Q?=CA=DC=E2=E1?= <a@kava.test>\r\nSubject: \xD0\xE1\xF1\xE1\xE3\xE3\xE5\xEB\xDF\xE1\r\nDate: "
                  + now.addSecs(-7200).toString(Qt::RFC2822Date).toLatin1() + "\r\n\r\nbody\r\n",
              now},
             {"From: b@bar.test\r\nSubject: no date\r\nDate: someday\r\n\r\nbody\r\n", arrived},
             {"From: c@old.test\r\nSubject: old\r\n\r\nbody\r\n", now.addDays(-20)}});
        ASSERT_EQ(uids.size(), 3);
        ASSERT_TRUE(server->createFolder(QStringLiteral("Archive")));
        ASSERT_TRUE(server->createFolder(QStringLiteral("Drafts")));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // Default arguments are evaluated at each call, so server->password() is read when a test
    // runs, after the suite setup has started the server. The connection security stays at its
    // default, which has to suit the TLS port given here.
    static ImapAccount account(QString password = server->password(), QString folder = QStringLiteral("INBOX"))
    {
        ImapAccount account;
        account.imap.host = QStringLiteral("127.0.0.1");
        account.imap.port = server->tlsPort();
        account.imap.extraAuthorities = server->authority();
        account.user = server->user();
        account.password = password;
        account.folder = folder;
        return account;
    }

    static inline testsupport::DovecotServer *server = nullptr;
    static inline QList<quint32> uids;
};

TEST_F(ImapSourceTest, ListsTheLastDaysNewestFirstWithTheArrivalTimeForAnUnreadableDate)
{
    ImapSource source(account());
    EXPECT_EQ(source.label(), server->user() + QStringLiteral(" · INBOX"));
    const QList<MailHeader> headers = runTask(source.list(3));
    // The message that arrived 20 days ago is outside the three days.
    ASSERT_EQ(headers.size(), 2);
    // Holds just after midnight too: two hours ago is then 22:00 yesterday at the earliest, still
    // later than 08:15.
    EXPECT_EQ(headers.at(0).id, QString::number(uids.at(0)));
    EXPECT_EQ(headers.at(0).fromName, QStringLiteral("Κάβα"));
    // The subject was sent as raw 8-bit bytes with no charset named anywhere in the message, and
    // must still come out as Greek.
    EXPECT_EQ(headers.at(0).subject, QStringLiteral("Παραγγελία"));
    const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
    // The header was written during the suite setup and the listing cuts off its seconds; two
    // minutes cover both the time passed since and the cut.
    EXPECT_LE(std::abs(headers.at(0).date.secsTo(twoHoursAgo)), 120);
    EXPECT_EQ(headers.at(0).date.time().second(), 0);
    EXPECT_EQ(headers.at(1).id, QString::number(uids.at(1)));
    EXPECT_EQ(headers.at(1).date, QDateTime(QDate::currentDate().addDays(-1), QTime(8, 15)));
    // With 30 days the third message is listed as well, although it has no Date header at all.
    EXPECT_EQ(runTask(source.list(30)).size(), 3);
    runTask(source.close());
}

// The last days are counted back from the clock the source is given, the
// program's own, not the system's.
TEST_F(ImapSourceTest, TheLastDaysAreCountedFromTheSourcesClock)
{
    // Declared before the source, so the clock is still there for as long as the source exists.
    const testsupport::FixedClock later(QDateTime::currentDateTime().addDays(15), QTimeZone::systemTimeZone());
    ImapSource source(account(), later);
    const auto listed = [&source](int days) {
        QList<quint32> found;
        // INBOX can also hold messages appended by other tests, so only those from the suite setup
        // are counted.
        for (const MailHeader &header : runTask(source.list(days)))
            if (uids.contains(header.id.toUInt()))
                found.append(header.id.toUInt());
        return found;
    };
    // The clock stands 15 days ahead, so three days back from it is still 12 days in the future
    // and nothing matches. Thirty days back reaches 15 days into the past: today's and yesterday's
    // messages are in, the one 20 days old is out. Counted from the system's clock, the results
    // would be two and three messages.
    EXPECT_EQ(listed(3), QList<quint32>());
    EXPECT_EQ(listed(30), (QList<quint32>{uids.at(0), uids.at(1)}));
    runTask(source.close());
}

// What Dovecot makes of a sender without an address (placeholders where the
// address should be, the name where the address should be) and of a date with
// a two-digit year. They arrived long ago, out of the other tests' days.
TEST_F(ImapSourceTest, SendersWithoutAnAddressAndDatesInTheOldFormList)
{
    QList<std::pair<QByteArray, QDateTime>> untidy;
    // The order of the files matters: they are appended in this order, and the checks below
    // address them as 0, 1 and 2.
    for (const char *file : {"from_name_without_address.eml", "from_empty_address.eml", "date_two_digit_year.eml"})
        untidy.append({testsupport::fixtureBytes(QStringLiteral("mail/untidy"), QString::fromLatin1(file)),
                       QDateTime::currentDateTime().addDays(-400)});
    const QList<quint32> untidyUids = server->append(QStringLiteral("INBOX"), untidy);
    ASSERT_EQ(untidyUids.size(), 3);
    ImapSource source(account());
    QList<MailHeader> headers;
    // The listing of 500 days reaches the arrivals of 400 days ago and brings the newer messages
    // with them, which the filter drops.
    for (const MailHeader &header : runTask(source.list(500)))
        if (untidyUids.contains(header.id.toUInt()))
            headers.append(header);
    ASSERT_EQ(headers.size(), 3);
    // A listing runs by date, so the order of the files is restored through the UIDs. They are
    // compared as numbers, since as text "10" would come before "9".
    std::sort(headers.begin(), headers.end(),
              [](const MailHeader &a, const MailHeader &b) { return a.id.toUInt() < b.id.toUInt(); });
    EXPECT_EQ(headers.at(0).fromName, QStringLiteral("Μαρία"));
    EXPECT_EQ(headers.at(1).fromName, QStringLiteral("Κάβα Νίκος"));
    engine::Store store;
    for (const MailHeader &header : headers.first(2)) {
        EXPECT_EQ(header.fromEmail, QString()) << header.fromName.toStdString();
        // With an empty address there is nothing to remember the customer by. If the store took
        // it, every later sender without an address would be matched to this customer.
        store.rememberCustomer(header.fromEmail, engine::Customer{QStringLiteral("C1"), QStringLiteral("Κάβα")});
    }
    EXPECT_TRUE(store.senders().isEmpty());
    // The two-digit year 26 is read as 2026, and 16:00 at +0200 is compared in local time, the
    // form a listing gives.
    EXPECT_EQ(headers.at(2).date, QDateTime(QDate(2026, 12, 15), QTime(16, 0), Qt::OffsetFromUTC, 7200).toLocalTime());
    runTask(source.close());
}

TEST_F(ImapSourceTest, ReadingLeavesTheMessageUnseenAndOnlyMarkOpenedSetsSeen)
{
    ImapSource source(account());
    // The source's id for a message is its UID written in decimal.
    const QString id = QString::number(uids.at(1));
    const MailRead read = runTask(source.read(id));
    EXPECT_EQ(read.subject, QStringLiteral("no date"));
    EXPECT_EQ(read.fromEmail, QStringLiteral("b@bar.test"));
    EXPECT_TRUE(read.content.contains(QStringLiteral("body")));
    // The flag is asked of the server itself, so what the source believes about the message plays
    // no part.
    EXPECT_FALSE(server->flags(QStringLiteral("INBOX"), uids.at(1)).contains(QStringLiteral("\\Seen")));
    runTask(source.markOpened(id));
    EXPECT_TRUE(server->flags(QStringLiteral("INBOX"), uids.at(1)).contains(QStringLiteral("\\Seen")));
    // The folder is open read-write now; a listing opens it read-only again and still works.
    EXPECT_EQ(runTask(source.list(3)).size(), 2);
}

// A message larger than the program reads: listed as any other, opened with
// its text and the parts that fit, the part that does not left out with a note.
TEST_F(ImapSourceTest, AMessageTooLargeToReadWholeIsReadWithoutItsLargestPart)
{
    // Only the UID outlives the inner block. The drawing and the message built from it are freed
    // at its end, before the memory used by the reading is measured.
    QList<quint32> large;
    {
        const QByteArray line = QByteArray(57, 'D').toBase64() + "\r\n";
        // 57 bytes make one line of 76 base64 characters, 78 bytes with its CRLF. 846,219 such
        // lines are about 63 MB as sent, though only 46 MB once decoded; the note expected below
        // gives 63 MB against the 50 MB limit, so the encoded size is what counts.
        const QByteArray drawing = line.repeated(46 * 1024 * 1024 / 57);
        // The drawing stands between two small parts, so the source must both skip it and still
        // find the part that follows.
        const QByteArray message = "From: a@kava.test\r\nSubject: =?UTF-8?B?zpzOtSDPg8+Hzq3OtM65zr8=?=\r\n"
                                   "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                                   "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                                   + QStringLiteral("2 κιβ λεμόνια\r\n").toUtf8()
                                   + "--b1\r\nContent-Type: application/pdf; name=\"plan.pdf\"\r\n"
                                     "Content-Disposition: attachment; filename=\"plan.pdf\"\r\n"
                                     "Content-Transfer-Encoding: base64\r\n\r\n"
                                   + drawing
                                   + "\r\n--b1\r\nContent-Type: text/csv; charset=utf-8\r\n"
                                     "Content-Disposition: attachment; filename=\"extra.csv\"\r\n\r\n"
                                   + QStringLiteral("κωδικός;ποσότητα\r\nΛΕΜ-1;5\r\n").toUtf8() + "--b1--\r\n";
        large = server->append(QStringLiteral("Archive"), {{message, QDateTime::currentDateTime()}});
    }
    ASSERT_EQ(large.size(), 1);
    ImapSource source(account(server->password(), QStringLiteral("Archive")));
    const QList<MailHeader> headers = runTask(source.list(3));
    // Counts on Archive being empty beforehand: the next test appends there too and has to run
    // after this one.
    ASSERT_EQ(headers.size(), 1);
    EXPECT_TRUE(headers.at(0).hasAttachments);

    // Reset after the listing, so the peak covers the reading alone.
    testsupport::resetPeakMemory();
    testsupport::StallWatch watch;
    const MailRead read = runTask(source.read(headers.at(0).id));
    // The watch measures the longest time the event loop was held up, not the whole reading, and
    // the bound grows when a sanitizer slows the program.
    EXPECT_LT(watch.longestMs(), 500 * testsupport::sanitizerSlowdown);
    EXPECT_LT(testsupport::peakMemoryBytes(), testsupport::mostPeakMemory);
    EXPECT_EQ(read.subject, QStringLiteral("Με σχέδιο"));
    EXPECT_TRUE(read.lines.contains(QStringLiteral("2 κιβ λεμόνια"))) << read.lines.join(u'|').toStdString();
    // This text comes from the part after the drawing, which shows that the reading went on past
    // the one left out.
    EXPECT_TRUE(read.lines.join(u'|').contains(QStringLiteral("ΛΕΜ-1"))) << read.lines.join(u'|').toStdString();
    EXPECT_TRUE(
        base::greek(read.notes)
            .contains(QStringLiteral("plan.pdf: δεν διαβάστηκε, είναι πολύ μεγάλο (63 MB· διαβάζονται έως 50 MB)")))
        << base::greek(read.notes).join(u'|').toStdString();
    runTask(source.close());
}

// A large message that is read whole is taken apart off the UI thread: the
// screen never waits on its size.
TEST_F(ImapSourceTest, ALargeMessageIsReadWithoutHoldingTheScreen)
{
    const QByteArray line = QByteArray(57, 'D').toBase64() + "\r\n";
    // 551,882 lines of 78 bytes are about 41 MB, under the 50 MB limit, so this message is read
    // whole, attachment included.
    const QByteArray message = "From: a@kava.test\r\nSubject: plan\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                               "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                               + QStringLiteral("2 κιβ λεμόνια\r\n").toUtf8()
                               + "--b1\r\nContent-Type: application/octet-stream; name=\"plan.dwg\"\r\n"
                                 "Content-Disposition: attachment; filename=\"plan.dwg\"\r\n"
                                 "Content-Transfer-Encoding: base64\r\n\r\n"
                               + line.repeated(30 * 1024 * 1024 / 57) + "\r\n--b1--\r\n";
    // Within this test, uids is the list for the message appended here and hides the one of the
    // suite.
    const QList<quint32> uids = server->append(QStringLiteral("Archive"), {{message, QDateTime::currentDateTime()}});
    ASSERT_EQ(uids.size(), 1);
    ImapSource source(account(server->password(), QStringLiteral("Archive")));
    // The folder may also hold the message of the test before, run in the same process.
    const QList<MailHeader> headers = runTask(source.list(3));
    ASSERT_TRUE(std::any_of(headers.cbegin(), headers.cend(),
                            [&](const MailHeader &header) { return header.id == QString::number(uids.at(0)); }));

    testsupport::StallWatch watch;
    const MailRead read = runTask(source.read(QString::number(uids.at(0))));
    EXPECT_LT(watch.longestMs(), 600 * testsupport::sanitizerSlowdown);
    EXPECT_TRUE(read.lines.contains(QStringLiteral("2 κιβ λεμόνια"))) << read.lines.join(u'|').toStdString();
    runTask(source.close());
}

TEST_F(ImapSourceTest, IdsThatAreNotDecimalUidsAreRefusedAndAVanishedMessageIsNamed)
{
    ImapSource source(account());
    // These ids would change the IMAP command if they were passed on: "1:*" names a whole range,
    // and the line break would end the command and start another. The digit "٣" counts as a digit
    // in Unicode but not in ASCII, so a check with QChar::isDigit() would let it through.
    for (const QString &bad : {QStringLiteral("1:*"), QStringLiteral("1 2"), QStringLiteral("1)\r\nA9 LOGOUT"),
                               QStringLiteral("٣"), QString()})
        EXPECT_EQ(failureOf(source.read(bad)), QStringLiteral("Το αναγνωριστικό του μηνύματος δεν είναι έγκυρο."));
    // A well-formed id that no message has fails differently: it reaches the folder, and the
    // message is reported as gone.
    EXPECT_EQ(failureOf(source.read(QStringLiteral("999999"))),
              QStringLiteral("Το μήνυμα δεν υπάρχει πια στον φάκελο."));
}

TEST_F(ImapSourceTest, AccountFaultsHaveTheirOwnMessages)
{
    ImapSource wrongPassword(account(QStringLiteral("wrong")));
    // Only the start is compared; what follows the line break is left open.
    EXPECT_TRUE(
        failureOf(wrongPassword.list(3)).startsWith(QStringLiteral("Ο διακομιστής δεν δέχτηκε το email/κωδικό.\n")));
    // The name differs from INBOX in case alone, and the error must quote it as it was entered.
    ImapSource misnamed(account(server->password(), QStringLiteral("Inbox")));
    EXPECT_EQ(failureOf(misnamed.list(3)), QStringLiteral("Δεν βρέθηκε ο φάκελος «Inbox»."));
    ImapAccount empty = account();
    // The server is still given. One missing detail is enough for the message, which names both.
    empty.user.clear();
    ImapSource incomplete(empty);
    EXPECT_EQ(failureOf(incomplete.list(3)), QStringLiteral("Λείπουν τα στοιχεία email (διακομιστής, email)."));
}

TEST_F(ImapSourceTest, FoldersComeInboxFirstThenByPath)
{
    ImapSource source(account());
    const auto folders = runTask(source.folders());
    QStringList ids;
    for (const auto &[id, label] : folders) {
        EXPECT_EQ(id, label);
        ids.append(id);
    }
    // Sorting by path alone would put Archive and Drafts ahead of INBOX.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("INBOX"), QStringLiteral("Archive"), QStringLiteral("Drafts")}));
}

// Work queued behind the closing, and anything asked later, never opens a new connection.
TEST_F(ImapSourceTest, AClosedSourceRefusesWork)
{
    ImapSource source(account());
    // The three tasks start here, in this order, before any is waited for. The listing is ahead of
    // the closing and still delivers its two messages; the reading is behind it and is refused,
    // although it was asked for before the closing had finished.
    auto listing = source.list(3);
    auto closing = source.close();
    auto reading = source.read(QString::number(uids.at(0)));
    EXPECT_EQ(runTask(std::move(listing)).size(), 2);
    runTask(std::move(closing));
    EXPECT_EQ(failureOf(std::move(reading)), QStringLiteral("Ο λογαριασμός email αποσυνδέθηκε."));
    EXPECT_EQ(failureOf(source.folders()), QStringLiteral("Ο λογαριασμός email αποσυνδέθηκε."));
}

TEST_F(ImapSourceTest, ADroppedConnectionIsRetriedOnceWithANewOne)
{
    ImapSource source(account());
    ASSERT_EQ(runTask(source.list(3)).size(), 2);
    ASSERT_TRUE(server->kick());
    // Nothing waits for the disconnect to be noticed, so the source may learn of it before its
    // command or in the middle of one. Either way the caller sees a normal listing.
    EXPECT_EQ(runTask(source.list(3)).size(), 2);
}

TEST_F(ImapSourceTest, SendsTheOrderThroughTheAccountsSmtpServer)
{
    testsupport::TestCertificates certificates;
    testsupport::SmtpPeer peer(testsupport::SmtpPeer::Mode::StartTls, certificates, server->user(), server->password());
    ASSERT_TRUE(peer.isRunning());
    ImapAccount withSmtp = account();
    withSmtp.smtp.host = QStringLiteral("127.0.0.1");
    withSmtp.smtp.port = peer.port();
    // The peer listens on a port of its own, so the security is taken from the usual port 587,
    // which stands for STARTTLS and matches the peer's mode.
    withSmtp.smtp.security = smtpSecurityFor(587);
    // The SMTP peer has its own certificates, so each of the account's two servers is given its
    // own authority.
    withSmtp.smtp.extraAuthorities = certificates.authority();
    // In early March Athens is still on winter time, hence the +0200 in the Date header expected
    // below. That header must follow the source's clock, not the system's.
    const testsupport::FixedClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4), QTimeZone("Europe/Athens")),
                                        QTimeZone("Europe/Athens"));
    ImapSource source(withSmtp, clock);
    runTask(source.sendOrder(QStringLiteral("office@wholesale.test"), QStringLiteral("Παραγγελία"),
                             QStringLiteral("Συνημμένη"), QStringLiteral("order.xlsx"), QByteArray("PK\x03\x04", 4)));
    const QJsonObject got = peer.message(1);
    EXPECT_EQ(got.value(QStringLiteral("from")).toString(), server->user());
    EXPECT_EQ(got.value(QStringLiteral("to")).toString(), QStringLiteral("office@wholesale.test"));
    EXPECT_EQ(got.value(QStringLiteral("date")).toString(), QStringLiteral("Sat, 07 Mar 2026 09:05:04 +0200"));
    EXPECT_EQ(got.value(QStringLiteral("attachments"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("filename"))
                  .toString(),
              QStringLiteral("order.xlsx"));
}

TEST(SmtpFor, KnownProvidersAndTheTwoGeneralRules)
{
    // This result would follow from the general rule too; the next line is the one that needs a
    // special case, for its port 587.
    EXPECT_EQ(smtpFor(QStringLiteral("imap.gmail.com")), std::pair(QStringLiteral("smtp.gmail.com"), quint16(465)));
    EXPECT_EQ(smtpFor(QStringLiteral("imap.mail.me.com")), std::pair(QStringLiteral("smtp.mail.me.com"), quint16(587)));
    // The general rules: a leading "imap." becomes "smtp.", any other host is kept as it is, and
    // both get port 465. The prefix is compared with case, so "IMAP.GMAIL.COM" counts as another
    // host and comes back unchanged.
    EXPECT_EQ(smtpFor(QStringLiteral("imap.example.gr")), std::pair(QStringLiteral("smtp.example.gr"), quint16(465)));
    EXPECT_EQ(smtpFor(QStringLiteral("IMAP.GMAIL.COM")), std::pair(QStringLiteral("IMAP.GMAIL.COM"), quint16(465)));
    EXPECT_EQ(smtpFor(QStringLiteral("mail.example.gr")), std::pair(QStringLiteral("mail.example.gr"), quint16(465)));
    EXPECT_EQ(smtpSecurityFor(587), MailSecurity::StartTls);
    EXPECT_EQ(imapSecurityFor(143), MailSecurity::StartTls);
    EXPECT_EQ(imapSecurityFor(993), MailSecurity::Tls);
}

}  // namespace
