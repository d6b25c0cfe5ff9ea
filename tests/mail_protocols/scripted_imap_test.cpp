/*
 * Plays a mail server from a script, to bring about what a real server seldom does: refusals,
 * silence, drips, floods and broken connections. The peer calls a function for each line it
 * receives and sends back the answer that function returns, while the client, the source or
 * sendMail() runs against it. Most tests expect a particular type of exception, and several then
 * read the peer's recorded lines to prove what was or was not sent. Only the certificates are
 * shared; each test has its own peer and its own port.
 */
#include "mail/imap_client.h"
#include "mail/imap_source.h"
#include "mail/smtp_client.h"
#include "platform/transport_errors.h"

#include "tests/support/coro.h"
#include "tests/support/peak_memory.h"
#include "tests/support/scripted_line_peer.h"
#include "tests/support/test_certificates.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace mail;
using testsupport::LineAnswer;
using testsupport::runTask;
using testsupport::ScriptedLinePeer;

namespace {

const QByteArray greeting = "* OK ready\r\n";

// The client puts a tag before each command and waits for an answer that carries it: "A1 STARTTLS"
// gives "A1".
QByteArray tagOf(const QByteArray &line)
{
    return line.left(line.indexOf(' '));
}

class ScriptedImap : public testing::Test {
protected:
    static void SetUpTestSuite() { certificates = new testsupport::TestCertificates; }
    static void TearDownTestSuite() { delete certificates; }

    // A TLS peer that signs in every LOGIN and leaves the rest to `rest`.
    static std::unique_ptr<ScriptedLinePeer>
    peer(std::function<LineAnswer(const QByteArray &, const QByteArray &)> rest)
    {
        // The peer calls the function long after peer() has returned, so rest is captured by
        // value. What rest itself refers to must live as long as the peer.
        return std::make_unique<ScriptedLinePeer>(
            greeting,
            [rest](const QByteArray &line) {
                // The login is answered before rest is asked, so a test's script sees only what
                // comes after signing in.
                if (line.contains(" LOGIN "))
                    return LineAnswer{tagOf(line) + " OK signed in\r\n"};
                return rest(tagOf(line), line);
            },
            certificates);
    }

    static MailServer endpoint(quint16 port, MailSecurity security = MailSecurity::Tls)
    {
        MailServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = port;
        server.security = security;
        server.extraAuthorities = certificates->authority();
        // Short, so that tests of a silent server end quickly. Tests in which silence must play no
        // part raise it to 10 seconds.
        server.inactivityLimit = 300ms;
        return server;
    }

    static std::unique_ptr<ImapClient> signedIn(const ScriptedLinePeer &peer,
                                                std::chrono::milliseconds inactivity = 300ms)
    {
        MailServer server = endpoint(peer.port());
        server.inactivityLimit = inactivity;
        auto client = std::make_unique<ImapClient>(server);
        runTask(client->connectAndLogin(QStringLiteral("u"), QStringLiteral("secret")));
        return client;
    }

    static inline testsupport::TestCertificates *certificates = nullptr;
};

TEST_F(ScriptedImap, ARefusedLoginIsNotTriedAgain)
{
    // Built without peer(), which would accept the login.
    ScriptedLinePeer refusing(
        greeting, [](const QByteArray &line) { return LineAnswer{tagOf(line) + " NO [AUTHENTICATIONFAILED] no\r\n"}; },
        certificates);
    ImapSource source(ImapAccount{
        endpoint(refusing.port()), {}, QStringLiteral("eleni"), QStringLiteral("λάθος"), QStringLiteral("INBOX")});
    try {
        runTask(source.list(3));
        FAIL() << "signed in";
    } catch (const ImapError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Ο διακομιστής δεν δέχτηκε το email/κωδικό.")));
    }
    qsizetype logins = 0;
    for (const QByteArray &line : refusing.lines())
        logins += line.contains(" LOGIN ");
    // The source does connect again after a dropped connection; a refusal must not be treated as
    // one, or the same wrong password would be sent twice.
    EXPECT_EQ(logins, 1);
}

TEST_F(ScriptedImap, ARefusedStartTlsStopsBeforeTheLogin)
{
    // Without certificates the peer speaks plain text, as a server does before STARTTLS.
    ScriptedLinePeer plain(greeting, [](const QByteArray &line) { return LineAnswer{tagOf(line) + " BAD no\r\n"}; });
    ImapClient client(endpoint(plain.port(), MailSecurity::StartTls));
    try {
        runTask(client.connectAndLogin(QStringLiteral("u"), QStringLiteral("secret")));
        ADD_FAILURE();
    } catch (const platform::TransportError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Ο διακομιστής email δεν προσφέρει ασφαλή σύνδεση (STARTTLS)."));
    }
    // The complete record of what the client sent: after the refusal it neither went on to log in
    // nor tried another command in plain text.
    EXPECT_EQ(plain.lines(), QList<QByteArray>{"A1 STARTTLS"});
}

TEST_F(ScriptedImap, PlainTextSentWithTheStartTlsAnswerIsRefused)
{
    // The second line arrives before encryption starts and already answers A2, the next command.
    // If it stayed in the buffer, the client would take it for the encrypted reply to its login.
    ScriptedLinePeer plain(
        greeting, [](const QByteArray &line) { return LineAnswer{tagOf(line) + " OK go\r\nA2 OK LOGIN done\r\n"}; });
    ImapClient client(endpoint(plain.port(), MailSecurity::StartTls));
    EXPECT_THROW(runTask(client.connectAndLogin(QStringLiteral("u"), QStringLiteral("secret"))),
                 platform::TransportError);
    // STARTTLS alone was sent, so the credentials stayed with the client.
    EXPECT_EQ(plain.lines().size(), 1);
}

TEST_F(ScriptedImap, AStalledServerTimesOutWithAGreekMessage)
{
    // An empty answer sends nothing and leaves the connection open.
    const auto stalling = peer([](const QByteArray &, const QByteArray &) { return LineAnswer{}; });
    const auto client = signedIn(*stalling);
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(client->examine(QStringLiteral("INBOX")));
        ADD_FAILURE();
    } catch (const platform::TimeoutError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Ο διακομιστής email δεν απάντησε εγκαίρως."));
    }
    // Slightly under the limit of 300 ms, because a timer may fire a little early; the upper bound
    // only rules out some other, longer timeout.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 5000);
}

// The limit is on silence, not on a whole answer: answers that take twice the
// limit of 300 ms to arrive, a piece at a time, are read whole.
TEST_F(ScriptedImap, SlowAnswersThatKeepComingOutlastTheInactivityLimit)
{
    const auto slowly = [](QByteArray send) {
        // The piece size is chosen to give about 15 pieces, 40 ms apart. The fetch answer below is
        // 1547 bytes, so it goes out 104 bytes at a time, 15 pieces in nearly 600 ms.
        return LineAnswer{send, LineAnswer::Then::Listen, send.size() / 15 + 1, 40ms};
    };
    QByteArray message(1500, 'x');
    const auto imapPeer = peer([&](const QByteArray &tag, const QByteArray &) {
        return slowly("* 1 FETCH (UID 5 BODY[] {1500}\r\n" + message + ")\r\n" + tag + " OK done\r\n");
    });
    const auto client = signedIn(*imapPeer);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runTask(client->fetchMessage(5)), message);
    EXPECT_GT(clock.elapsed(), 450);

    ScriptedLinePeer smtpPeer(
        "220 ready\r\n",
        [&](const QByteArray &line) {
            if (line.startsWith("EHLO"))
                return slowly("250-smtp.test\r\n250-AUTH LOGIN\r\n250-SIZE 30000000\r\n250 8BITMIME\r\n");
            // The login takes three steps: the command, then the user and the password, each in
            // base64. The first two are answered with 334 to ask for more, and the password with
            // 235.
            if (line == "AUTH LOGIN" || line == QByteArray("u").toBase64())
                return LineAnswer{"334 go on\r\n"};
            if (line == "DATA")
                return LineAnswer{"354 go on\r\n"};
            if (line == ".")
                return slowly("250 queued as 12345, thank you for waiting\r\n");
            if (line.startsWith("MAIL") || line.startsWith("RCPT") || line == "QUIT")
                return LineAnswer{line == "QUIT" ? "221 bye\r\n" : "250 ok\r\n"};
            if (line == QByteArray("secret").toBase64())
                return LineAnswer{"235 welcome\r\n"};
            // Lines of the message itself end up here; a server says nothing until the final dot.
            return LineAnswer{};
        },
        certificates);
    clock.restart();
    runTask(sendMail(endpoint(smtpPeer.port()), QStringLiteral("u"), QStringLiteral("secret"), QStringLiteral("a@b.gr"),
                     QStringLiteral("c@d.gr"), "Subject: x\r\n\r\nx\r\n"));
    // Two replies are slow. The greeting's 64 bytes go in 13 pieces and the last reply's 44 bytes
    // in 15, together over a second, and each alone is longer than the silence allowed.
    EXPECT_GT(clock.elapsed(), 900);
    // The sending ended in the regular way and did not just leave the connection.
    EXPECT_EQ(smtpPeer.lines().last(), "QUIT");
}

TEST_F(ScriptedImap, AConnectionDroppedMidLiteralIsATransportFault)
{
    const auto dropping = peer([](const QByteArray &, const QByteArray &) {
        // 100 bytes are announced and 9 arrive before the drop. The part received must not be
        // passed off as the message.
        return LineAnswer{"* 1 FETCH (UID 5 BODY[] {100}\r\nonly part", LineAnswer::Then::Drop};
    });
    const auto client = signedIn(*dropping);
    try {
        runTask(client->fetchMessage(5));
        ADD_FAILURE();
    } catch (const platform::TransportError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Η σύνδεση με τον διακομιστή email διακόπηκε."));
    }
}

TEST_F(ScriptedImap, NoAndBadAreRefusals)
{
    for (const QByteArray status : {"NO", "BAD"}) {
        // The status is captured by value, so the script has its own copy. The login still
        // succeeds, since peer() answers it.
        const auto refusing = peer([status](const QByteArray &tag, const QByteArray &) {
            return LineAnswer{tag + ' ' + status + " [NONEXISTENT] no such folder\r\n"};
        });
        const auto client = signedIn(*refusing);
        EXPECT_THROW(runTask(client->examine(QStringLiteral("Inbox"))), ImapError) << status.constData();
    }
}

// Other sessions' flag updates and answers for UIDs that were not asked arrive
// between the asked ones; only complete answers for the asked UIDs count.
TEST_F(ScriptedImap, OnlySolicitedCompleteFetchAnswersAreTaken)
{
    const QByteArray envelope =
        "ENVELOPE (\"Mon, 14 Dec 2026 10:00:00 +0200\" \"s\" ((NIL NIL \"a\" \"b.gr\")) NIL NIL "
        "NIL NIL NIL NIL NIL)";
    // What makes an answer complete: the arrival time, the envelope and the structure, as asked
    // for in the command checked at the end.
    const QByteArray items = "INTERNALDATE \"14-Dec-2026 10:00:00 +0200\" " + envelope
                             + " BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)";
    const auto chatty = peer([&](const QByteArray &tag, const QByteArray &line) {
        if (!line.contains("UID FETCH"))
            return LineAnswer{tag + " OK\r\n"};
        // In turn: flags without a UID, flags for 7 without the items asked for, a complete answer
        // for 8, one for 99 that nobody asked for, and 8 once more. One header must remain, for 8,
        // with the repeat dropped.
        return LineAnswer{"* 1 FETCH (FLAGS (\\Seen))\r\n"
                          "* 2 FETCH (UID 7 FLAGS (\\Seen))\r\n"
                          "* 3 FETCH (UID 8 "
                          + items + ")\r\n* 4 FETCH (UID 99 " + items + ")\r\n* 3 FETCH (UID 8 " + items + ")\r\n" + tag
                          + " OK done\r\n"};
    });
    const auto client = signedIn(*chatty);
    const QList<ImapHeaders> headers = runTask(client->fetchHeaders({7, 8}));
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers.at(0).uid, 8u);
    EXPECT_EQ(headers.at(0).from.value(0).email(), QStringLiteral("a@b.gr"));
    // Neighbouring UIDs are joined into a range, so 7 and 8 go out as "7:8".
    EXPECT_TRUE(chatty->lines().last().contains("UID FETCH 7:8 (UID INTERNALDATE ENVELOPE BODYSTRUCTURE)"));
}

TEST_F(ScriptedImap, CredentialsGoAsEscapedQuotedStringsOrLiteralsAndLineBreaksAreRefused)
{
    QByteArray sent;
    QByteArray waitingTag;
    ScriptedLinePeer recording(
        greeting,
        [&](const QByteArray &line) {
            sent += line + '\n';
            // A closing brace announces a literal, which the client sends only after "+". The
            // literal's line has no tag, so the tag is remembered for the answer that follows it.
            if (line.endsWith('}')) {
                waitingTag = tagOf(line);
                return LineAnswer{"+ go on\r\n"};
            }
            return LineAnswer{std::exchange(waitingTag, {}) + " OK\r\n"};
        },
        certificates);
    ImapClient client(endpoint(recording.port()));
    runTask(client.connectAndLogin(QStringLiteral("a\"b\\c"), QStringLiteral("κωδικός")));
    // The quote and the backslash are escaped within a quoted string. The Greek password cannot go
    // in one and is sent as a literal, with its length in bytes: seven letters of two bytes each
    // make 14.
    EXPECT_EQ(sent, "A1 LOGIN \"a\\\"b\\\\c\" {14}\n" + QStringLiteral("κωδικός").toUtf8() + "\n");

    sent.clear();
    // A line break would end the LOGIN line, and the rest of the password would be read as a
    // command of its own.
    for (const QString &password : {QStringLiteral("a\r\nA9 DELETE INBOX"), QStringLiteral("a\nb")}) {
        ImapClient refused(endpoint(recording.port()));
        try {
            runTask(refused.connectAndLogin(QStringLiteral("u"), password));
            ADD_FAILURE();
        } catch (const platform::AppError &error) {
            EXPECT_FALSE(error.message().contains(password));
        }
    }
    // The refusal comes before any command is sent. A check made only while the line was being
    // written could already have sent part of it.
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace

namespace {

TEST_F(ScriptedImap, AStalledSmtpServerAndAClosedPortFailWithGreekMessages)
{
    ScriptedLinePeer stalling(
        "220 ready\r\n", [](const QByteArray &) { return LineAnswer{}; }, certificates);
    try {
        runTask(sendMail(endpoint(stalling.port()), QStringLiteral("u"), QStringLiteral("secret"),
                         QStringLiteral("a@b.gr"), QStringLiteral("c@d.gr"), "Subject: x\r\n\r\nx\r\n"));
        ADD_FAILURE();
    } catch (const platform::TimeoutError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Ο διακομιστής email δεν απάντησε εγκαίρως."));
    }
    // The client stopped at its first command, so neither the credentials nor the message were
    // sent.
    EXPECT_EQ(stalling.lines(), QList<QByteArray>{"EHLO brevanto.localdomain"});

    quint16 closed = 0;
    {
        // The system picks a free port, which is closed again when the block ends. Nothing listens
        // there afterwards, so connecting to it is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    ImapClient client(endpoint(closed));
    try {
        runTask(client.connectAndLogin(QStringLiteral("u"), QStringLiteral("secret")));
        ADD_FAILURE();
    } catch (const platform::TransportError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Δεν ήταν δυνατή η σύνδεση με τον διακομιστή email."));
    }
}

}  // namespace

namespace {

const QString tooLarge = QStringLiteral("Ο διακομιστής email έστειλε απάντηση υπερβολικά μεγάλη για να διαβαστεί.");

// A server gone wrong sends without end; the client holds no more than its
// bounds and gives up with a Greek message, dropping the connection.
TEST_F(ScriptedImap, AnswersPastTheirBoundsFailTheCommandAndDropTheConnection)
{
    const QByteArray mebibyte(1024 * 1024, 'x');
    // send goes out once and repeat then follows without end; what only names the case in a
    // failure.
    const struct {
        const char *what;
        QByteArray send;
        QByteArray repeat;
        QString message;
    } cases[] = {
        {"a line without end", "* OK ", QByteArray(64 * 1024, 'x'), tooLarge},
        {"answers without end", {}, QByteArray("* 1 EXISTS\r\n").repeated(1000), tooLarge},
        {"answers with literals without end", "* 1 FETCH (BODY[] {1048576}\r\n",
         mebibyte + ")\r\n* 1 FETCH (BODY[] {1048576}\r\n", tooLarge},
        {"a literal past the largest message", "* 1 FETCH (UID 5 BODY[] {2147483648}\r\n", mebibyte, tooLarge},
        {"a literal past 32 bits", "* 1 FETCH (UID 5 BODY[] {99999999999}\r\n", mebibyte, tooLarge},
    };
    for (const auto &[what, send, repeat, message] : cases) {
        const auto flooding = peer([&](const QByteArray &, const QByteArray &) {
            LineAnswer answer{send};
            answer.repeat = repeat;
            return answer;
        });
        // No silence is waited for here: a limit that a slow machine's handshake never meets.
        const auto client = signedIn(*flooding, 10s);
        // After signing in, so the peak shows what the flooded command made the client hold.
        testsupport::resetPeakMemory();
        try {
            runTask(client->fetchMessage(5));
            ADD_FAILURE() << what;
        } catch (const MailLimitError &error) {
            EXPECT_EQ(error.message(), message) << what;
        }
        // The flood would otherwise be taken for the answer to the next command, so the connection
        // cannot be used again.
        EXPECT_FALSE(client->isConnected()) << what;
        EXPECT_LT(testsupport::peakMemoryBytes(), testsupport::mostPeakMemory) << what;
    }
}

// Bytes that keep coming, each well within the silence limit, cannot hold a
// command longer than its whole limit; a source does not try such a server again.
TEST_F(ScriptedImap, ADripEndsAtTheCommandsLimit)
{
    const auto dripping = peer([](const QByteArray &tag, const QByteArray &line) {
        if (line.contains("LIST"))
            return LineAnswer{"* LIST () \"/\" INBOX\r\n" + tag + " OK\r\n"};
        if (!line.contains("SEARCH"))
            return LineAnswer{tag + " OK\r\n"};
        // The answer grows by two bytes every 20 ms and never ends its line. In one second that is
        // about 100 bytes, far from any bound on size, and the pauses are far from the 10 seconds
        // of silence allowed, so only the command's own limit can stop it.
        LineAnswer answer{"* SEARCH 1"};
        answer.repeat = " 1";
        answer.pause = 20ms;
        return answer;
    });
    MailServer server = endpoint(dripping->port());
    server.inactivityLimit = 10s;
    server.commandLimit = 1s;
    ImapSource source(ImapAccount{server, {}, QStringLiteral("u"), QStringLiteral("secret"), QStringLiteral("INBOX")});
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(source.list(3));
        ADD_FAILURE();
    } catch (const MailLimitError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Ο διακομιστής email άργησε υπερβολικά να ολοκληρώσει την απάντησή του."));
    }
    EXPECT_GE(clock.elapsed(), 950);
    qsizetype logins = 0;
    for (const QByteArray &line : dripping->lines())
        logins += line.contains(" LOGIN ");
    // Reaching a limit is not a lost connection, so the source does not sign in again and wait
    // through the same drip.
    EXPECT_EQ(logins, 1);
}

TEST_F(ScriptedImap, SmtpRepliesPastTheirBoundsFailTheSending)
{
    const struct {
        const char *what;
        QByteArray repeat;
    } cases[] = {
        {"a line without end", QByteArray(64 * 1024, 'x')},
        {"a reply of lines without end", QByteArray("250-smtp.test\r\n").repeated(1000)},
    };
    for (const auto &[what, repeat] : cases) {
        ScriptedLinePeer flooding(
            "220 ready\r\n",
            [&](const QByteArray &) {
                LineAnswer answer{"250-"};
                answer.repeat = repeat;
                return answer;
            },
            certificates);
        // The flood ends the sending, not a silence: a loaded machine under the
        // sanitizer can pause the peer for longer than the usual test limit.
        MailServer server = endpoint(flooding.port());
        server.inactivityLimit = 10s;
        // The baseline is set anew for each case, so one flood's peak does not count against the
        // next.
        testsupport::resetPeakMemory();
        try {
            runTask(sendMail(server, QStringLiteral("u"), QStringLiteral("secret"), QStringLiteral("a@b.gr"),
                             QStringLiteral("c@d.gr"), "Subject: x\r\n\r\nx\r\n"));
            ADD_FAILURE() << what;
        } catch (const MailLimitError &error) {
            // SMTP replies that are too large give the same type and text as IMAP answers, so
            // callers can treat both alike.
            EXPECT_EQ(error.message(), tooLarge) << what;
        }
        EXPECT_LT(testsupport::peakMemoryBytes(), testsupport::mostPeakMemory) << what;
    }
}

}  // namespace
