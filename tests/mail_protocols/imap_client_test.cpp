/*
 * Exercises ImapClient against one running Dovecot server that the whole suite shares. The suite
 * setup fills INBOX with four messages and keeps their UIDs, and the tests find a message by its
 * place in that list. A test takes a logged-in client from signedIn(), opens a folder with
 * examine() or select(), and then searches, fetches or marks, with runTask() driving each
 * coroutine to its result. Flags set by one test stay on the server for the tests after it, so a
 * check for an unset flag needs a message that no earlier test has marked.
 */
#include "mail/imap_client.h"
#include "mail/imap_operation_queue.h"
#include "platform/transport_errors.h"

#include "tests/support/coro.h"
#include "tests/support/dovecot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mail;
using testsupport::runTask;

namespace {

// The headers must end in CRLF themselves; the CRLF added here is then the empty line that parts
// them from the body.
QByteArray message(const QByteArray &headers, const QByteArray &body = "Καλημέρα\r\n")
{
    return headers + "\r\n" + body;
}

// A multipart message with an attachment of `size` bytes.
QByteArray withAttachment(qsizetype size)
{
    QByteArray data(size, '\0');
    // A fixed pattern instead of random bytes, so a failure comes back with the same message: byte
    // 1 is 7919 >> 3 = 989, cut to 221.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7919) >> 3);
    QByteArray encoded = data.toBase64();
    QByteArray lines;
    // 5 MiB give 6,990,508 base64 characters, which is 91,981 lines; mid() stops at the end of the
    // data, so the last line has 28 characters.
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + "\r\n";
    return "From: orders@kava.test\r\nSubject: big\r\nDate: Mon, 14 Dec 2026 10:00:00 +0200\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nsee file\r\n"
           "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"order.pdf\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n"
           + lines + "--b--\r\n";
}

class ImapClientTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new testsupport::DovecotServer;
        ASSERT_TRUE(server->isRunning());
        const QDateTime now = QDateTime::currentDateTime();
        // Arrival times decide what a search by days finds, not the Date headers: three of these
        // fall within the last three days, the fourth is 40 days old.
        const QList<std::pair<QByteArray, QDateTime>> inbox = {
            {message(
                 QStringLiteral("From: =?windows-1253?B?1+Hx3A==?= <a@kava.test>\r\nSubject: ").toUtf8()
                 + QByteArray("\xD0\xE1\xF1\xE1\xE3\xE3\xE5\xEB\xDF\xE1")  // windows-1253, 8-bit
                 + "\r\nDate: Mon, 14 Dec 2026 09:30:00 +0200\r\nContent-Type: text/plain; charset=windows-1253\r\n"),
             now.addSecs(-3600)},
            {message(
                 "From: \"Bar \\\"Demo\\\"\" <bar@demo.test>\r\nSubject: =?ISO-8859-7?Q?=D0=E1=F1=E1=E3=E3=E5=EB=DF=E1?=\r\n"
                 "Date: not a date\r\n"),
             QDateTime(now.date().addDays(-1), QTime(8, 15))},
            {withAttachment(5 * 1024 * 1024), now.addSecs(-60)},
            {message("From: old@kava.test\r\nSubject: old\r\n"), now.addDays(-40)},
        };
        uids = server->append(QStringLiteral("INBOX"), inbox);
        ASSERT_EQ(uids.size(), inbox.size());
        // Kept so that a fetched copy can be compared byte for byte.
        bigMessage = inbox.at(2).first;
        ASSERT_TRUE(server->createFolder(QStringLiteral("Παραγγελίες")));
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // STARTTLS begins in plain text and is upgraded later, so it goes to the plain port; direct
    // TLS has a port of its own.
    MailServer endpoint(MailSecurity security) const
    {
        MailServer endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.security = security;
        endpoint.port = security == MailSecurity::Tls ? server->tlsPort() : server->plainPort();
        endpoint.extraAuthorities = server->authority();
        return endpoint;
    }

    // No folder is open yet on the returned client. A failed login throws out of runTask(), so a
    // caller never gets a client that is not signed in.
    std::unique_ptr<ImapClient> signedIn(MailSecurity security = MailSecurity::Tls) const
    {
        auto client = std::make_unique<ImapClient>(endpoint(security));
        runTask(client->connectAndLogin(server->user(), server->password()));
        return client;
    }

    static inline testsupport::DovecotServer *server = nullptr;
    static inline QList<quint32> uids;
    static inline QByteArray bigMessage;
};

TEST_F(ImapClientTest, SignsInOverTlsAndStartTlsWithAPasswordThatNeedsALiteral)
{
    for (const MailSecurity security : {MailSecurity::Tls, MailSecurity::StartTls}) {
        const auto client = signedIn(security);
        const QList<ImapFolder> folders = runTask(client->listFolders());
        QStringList paths;
        for (const ImapFolder &folder : folders)
            paths.append(folder.path);
        EXPECT_TRUE(paths.contains(QStringLiteral("INBOX")));
        EXPECT_TRUE(paths.contains(QStringLiteral("Παραγγελίες")));
        // The folder is opened by the same readable name the listing gave, so the name is checked
        // in both directions: decoded from the server and encoded back to it.
        runTask(client->examine(QStringLiteral("Παραγγελίες")));
        runTask(client->logout());
    }
}

TEST_F(ImapClientTest, ListsTheRecentMessagesWithTheirEnvelopes)
{
    const auto client = signedIn();
    runTask(client->examine(QStringLiteral("INBOX")));
    // Three days back takes in yesterday's message at any time of day and leaves out the one that
    // is 40 days old.
    const QList<quint32> found = runTask(client->searchSince(QDate::currentDate().addDays(-3)));
    EXPECT_EQ(found, (QList<quint32>{uids.at(0), uids.at(1), uids.at(2)}));

    QList<ImapHeaders> headers = runTask(client->fetchHeaders(found));
    ASSERT_EQ(headers.size(), 3);
    // The order of fetch answers is not relied on. UIDs grow in the order of appending, so after
    // sorting, index 0 to 2 match the first three messages of the setup.
    std::sort(headers.begin(), headers.end(), [](const auto &a, const auto &b) { return a.uid < b.uid; });
    // Subject, name and date come out as they were sent, with raw bytes and encoded words left
    // alone; turning them into readable text is not the client's work.
    EXPECT_EQ(headers.at(0).subject, QByteArray("\xD0\xE1\xF1\xE1\xE3\xE3\xE5\xEB\xDF\xE1"));
    EXPECT_EQ(headers.at(0).from.value(0).email(), QStringLiteral("a@kava.test"));
    EXPECT_EQ(headers.at(0).from.value(0).name, "=?windows-1253?B?1+Hx3A==?=");
    EXPECT_EQ(headers.at(0).date, "Mon, 14 Dec 2026 09:30:00 +0200");
    EXPECT_EQ(headers.at(1).from.value(0).name, "Bar \"Demo\"");
    EXPECT_EQ(headers.at(1).date, "not a date");
    // Compared as seconds since the epoch, so the time zone each value is expressed in does not
    // matter.
    EXPECT_EQ(headers.at(1).internalDate.toSecsSinceEpoch(),
              QDateTime(QDate::currentDate().addDays(-1), QTime(8, 15)).toSecsSinceEpoch());
    EXPECT_FALSE(headers.at(0).hasAttachments);
    EXPECT_TRUE(headers.at(2).hasAttachments);
}

TEST_F(ImapClientTest, ReadsAWholeLargeMessageWithoutMarkingItAndMarksItOnlyWhenAsked)
{
    const auto client = signedIn();
    runTask(client->examine(QStringLiteral("INBOX")));
    const auto read = runTask(client->fetchMessage(uids.at(2)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), bigMessage.size());
    // A plain comparison, because a failing EXPECT_EQ would print both messages of several
    // megabytes; the size check above gives the readable hint.
    EXPECT_TRUE(*read == bigMessage);
    EXPECT_FALSE(server->flags(QStringLiteral("INBOX"), uids.at(2)).contains(QStringLiteral("\\Seen")));
    // A UID that is not in the folder gives an empty result, not an exception.
    EXPECT_FALSE(runTask(client->fetchMessage(999999)));

    // EXAMINE opened the folder read-only, where flags cannot be changed; it has to be opened
    // again with SELECT before the marking.
    runTask(client->select(QStringLiteral("INBOX")));
    runTask(client->markSeen(uids.at(2)));
    EXPECT_TRUE(server->flags(QStringLiteral("INBOX"), uids.at(2)).contains(QStringLiteral("\\Seen")));
}

TEST_F(ImapClientTest, AWrongPasswordIsARefusalNotATransportFault)
{
    ImapClient client(endpoint(MailSecurity::Tls));
    EXPECT_THROW(runTask(client.connectAndLogin(server->user(), QStringLiteral("wrong"))), ImapError);
}

TEST_F(ImapClientTest, AnUntrustedOrMisnamedCertificateStopsTheConnection)
{
    // One endpoint lacks the authority that signed the certificate, the other asks for a host name
    // it was not issued for. The first fails in direct TLS and the second after STARTTLS, so both
    // ways to a handshake are covered.
    MailServer untrusted = endpoint(MailSecurity::Tls);
    untrusted.extraAuthorities.clear();
    MailServer misnamed = endpoint(MailSecurity::StartTls);
    misnamed.host = QStringLiteral("localhost");
    for (const MailServer &bad : {untrusted, misnamed}) {
        ImapClient client(bad);
        try {
            runTask(client.connectAndLogin(server->user(), server->password()));
            ADD_FAILURE() << "connected to " << bad.host.toStdString();
        } catch (const platform::TransportError &error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Το πιστοποιητικό του διακομιστή email δεν είναι έγκυρο· η σύνδεση σταμάτησε."));
            EXPECT_FALSE(error.message().contains(server->password()));
        }
    }
}

TEST_F(ImapClientTest, AKickedSessionFailsItsNextCommandAsATransportFault)
{
    const auto client = signedIn();
    runTask(client->examine(QStringLiteral("INBOX")));
    ASSERT_TRUE(server->kick());
    // doveadm returns before the session has gone.
    const QDeadlineTimer gone(10000);
    // The socket learns of the disconnect only while events are processed. Each pass waits up to
    // 50 ms, and after 10 seconds the loop gives up and leaves the verdict to the check below.
    while (client->isConnected() && !gone.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_THROW(runTask(client->searchSince(QDate::currentDate())), platform::TransportError);
}

// A listing and a marking started together run one after the other, each whole.
TEST_F(ImapClientTest, QueuedOperationsNeverInterleaveTheirCommands)
{
    const auto client = signedIn();
    ImapOperationQueue queue;
    QStringList order;
    // The lambdas are coroutines that capture by reference, so they need names that live until
    // both tasks end; a temporary lambda would leave its captures dangling.
    const auto listing = [&]() -> QCoro::Task<> {
        // The turn is held until the coroutine ends, and that is what keeps the other operation
        // waiting.
        const auto turn = co_await queue.turn();
        order.append(QStringLiteral("list"));
        co_await client->examine(QStringLiteral("INBOX"));
        const QList<quint32> found = co_await client->searchSince(QDate::currentDate().addDays(-3));
        co_await client->fetchHeaders(found);
        order.append(QStringLiteral("listed"));
    };
    const auto marking = [&]() -> QCoro::Task<> {
        const auto turn = co_await queue.turn();
        order.append(QStringLiteral("mark"));
        co_await client->select(QStringLiteral("INBOX"));
        co_await client->markSeen(uids.at(0));
        order.append(QStringLiteral("marked"));
    };
    // A QCoro task starts running when it is called, so both operations are under way before the
    // first runTask(). Without the queue, "mark" could come before "listed".
    auto first = listing();
    auto second = marking();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(order, (QStringList{QStringLiteral("list"), QStringLiteral("listed"), QStringLiteral("mark"),
                                  QStringLiteral("marked")}));
}

}  // namespace
