/*
 * Drives the SMTP client against a local peer that records what it received. The fixture supplies
 * one set of certificates, a server description pointing at the peer and an order full of awkward
 * text. One test sends that order over both secured modes and compares the peer's parsed record
 * with the input; the others check that a missing STARTTLS, a wrong password or a malformed
 * address ends in an exception.
 */
#include "mail/smtp_client.h"
#include "mail/smtp_message.h"

#include "tests/support/coro.h"
#include "tests/support/smtp_peer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace mail;
using testsupport::runTask;
using testsupport::SmtpPeer;

namespace {

const QString user = QStringLiteral("office@kava.test");
// Greek letters and a double quote: the login succeeds only if both reach the peer unchanged.
const QString password = QStringLiteral("κωδ\"ικός");

class SmtpClientTest : public testing::Test {
protected:
    // Made once for the suite, so every peer and the authority given to the client come from the
    // same set.
    static void SetUpTestSuite() { certificates = new testsupport::TestCertificates; }
    static void TearDownTestSuite() { delete certificates; }

    static MailServer endpoint(const SmtpPeer &peer, MailSecurity security)
    {
        MailServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = peer.port();
        server.security = security;
        server.extraAuthorities = certificates->authority();
        return server;
    }

    static OrderMail order()
    {
        OrderMail mail;
        mail.from = user;
        mail.to = QStringLiteral("orders@wholesale.test");
        // The line break inside the quotes must not start a new header line; the first test
        // expects a space for each of its two characters.
        mail.subject =
            QStringLiteral("Παραγγελία από «Κάβα\r\nΠαράδειγμα» με ένα πολύ μακρύ θέμα που χωρίζεται σε λέξεις");
        // One line starts with a dot and another is only a dot, which in SMTP would end the
        // message unless the sender doubles it.
        mail.body = QStringLiteral("Καλημέρα,\n.μία γραμμή με τελεία\n.\nτέλος");
        mail.fileName = QStringLiteral("Παραγγελία Κάβα Παράδειγμα 2026-12-16 με πολύ μακρύ όνομα.xlsx");
        // The length is explicit because the data holds a zero byte: 11 written bytes plus the
        // literal's own terminator make 12, and 5000 repeats give 60,000 bytes.
        mail.workbook = QByteArray("PK\x03\x04\r\n.\r\n\0\xff", 12).repeated(5000);
        return mail;
    }

    static inline testsupport::TestCertificates *certificates = nullptr;
};

TEST_F(SmtpClientTest, SendsTheOrderOverStartTlsAndTlsAsAnotherReaderSeesIt)
{
    for (const auto &[mode, security] : {std::pair{SmtpPeer::Mode::StartTls, MailSecurity::StartTls},
                                         std::pair{SmtpPeer::Mode::Tls, MailSecurity::Tls}}) {
        SmtpPeer peer(mode, *certificates, user, password);
        ASSERT_TRUE(peer.isRunning());
        const OrderMail mail = order();
        runTask(sendMail(endpoint(peer, security), user, password, mail.from, mail.to,
                         buildOrderMail(mail, QDateTime::currentDateTime())));
        const QJsonObject got = peer.message(1);
        EXPECT_EQ(got.value(QStringLiteral("mail_from")).toString(), user);
        EXPECT_EQ(got.value(QStringLiteral("rcpt_tos")).toArray().at(0).toString(), mail.to);
        EXPECT_EQ(got.value(QStringLiteral("login")).toString(), user);
        EXPECT_EQ(got.value(QStringLiteral("subject")).toString().toStdString(),
                  QString(mail.subject).replace(QStringLiteral("\r\n"), QStringLiteral("  ")).toStdString());
        EXPECT_EQ(got.value(QStringLiteral("body")).toString().toStdString(),
                  QString(mail.body).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString());
        const QJsonObject attachment = got.value(QStringLiteral("attachments")).toArray().at(0).toObject();
        EXPECT_EQ(attachment.value(QStringLiteral("filename")).toString(), mail.fileName);
        EXPECT_EQ(attachment.value(QStringLiteral("type")).toString(),
                  QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        EXPECT_TRUE(QByteArray::fromBase64(attachment.value(QStringLiteral("data")).toString().toLatin1())
                    == mail.workbook);
        // Sizes are in bytes, and a \r left by the split counts toward the 78.
        for (const QByteArray &line : peer.rawMessage(1).split('\n'))
            EXPECT_LE(line.size(), 78) << line.constData();
    }
}

TEST_F(SmtpClientTest, AServerWithoutStartTlsNeverSeesTheLogin)
{
    SmtpPeer peer(SmtpPeer::Mode::Plain, *certificates, user, password);
    ASSERT_TRUE(peer.isRunning());
    try {
        runTask(
            sendMail(endpoint(peer, MailSecurity::StartTls), user, password, user, user, "Subject: x\r\n\r\nx\r\n"));
        // Reached only if sending succeeded, which is itself the failure.
        ADD_FAILURE();
    } catch (const SmtpError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Ο διακομιστής αποστολής email δεν προσφέρει ασφαλή σύνδεση (STARTTLS)."));
    }
    // The first test reads the login from this same record, so an empty one holds neither login
    // nor mail.
    EXPECT_TRUE(peer.message(1).isEmpty());
}

TEST_F(SmtpClientTest, AWrongPasswordIsRefusedWithoutTellingIt)
{
    SmtpPeer peer(SmtpPeer::Mode::Tls, *certificates, user, password);
    ASSERT_TRUE(peer.isRunning());
    try {
        runTask(sendMail(endpoint(peer, MailSecurity::Tls), user, QStringLiteral("λάθος"), user, user,
                         "Subject: x\r\n\r\nx\r\n"));
        ADD_FAILURE();
    } catch (const SmtpError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Ο διακομιστής αποστολής email δεν δέχτηκε")));
        EXPECT_FALSE(error.message().contains(QStringLiteral("λάθος")));
    }
}

TEST_F(SmtpClientTest, AddressesThatCouldBendTheEnvelopeAreRefused)
{
    // In turn: a closing bracket that smuggles in a second recipient, a trailing newline,
    // ready-made brackets, and a null string.
    for (const QString &bad : {QStringLiteral("a@b.gr>\r\nRCPT TO:<x@y.gr"), QStringLiteral("a@b.gr\n"),
                               QStringLiteral("<a@b.gr>"), QString()}) {
        EXPECT_THROW(runTask(sendMail(MailServer{}, user, password, user, bad, "x\r\n")), platform::AppError);
        // The address is checked on both routes, the envelope in sendMail and the message in
        // buildOrderMail.
        OrderMail mail = order();
        mail.to = bad;
        EXPECT_THROW(buildOrderMail(mail, QDateTime::currentDateTime()), platform::AppError);
    }
}

}  // namespace
