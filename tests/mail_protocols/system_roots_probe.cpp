// Connects to mail servers the way the program does, handing the client no
// authority of its own, and prints what came of each, one line per server: "ok"
// or the Greek failure. The system roots test runs it where the system's folder
// of authorities holds the tests' authority alone.
//
//   system_roots_probe [imap-tls|imap-starttls|smtp-tls|smtp-starttls HOST PORT USER PASSWORD]...
#include "mail/imap_source.h"
#include "mail/smtp_client.h"

#include "base/user_error.h"
#include "tests/support/coro.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

std::unique_ptr<mail::ImapSource> imapSource(const QString &way, const QString &host, quint16 port, const QString &user,
                                             const QString &password)
{
    if (way == QStringLiteral("imap-tls"))
        return mail::createImap(host, port, user, password, QStringLiteral("INBOX"));
    // The program asks for STARTTLS on port 143 only; the test server's plain port is another.
    mail::ImapAccount account;
    account.imap.host = host;
    account.imap.port = port;
    account.imap.security = mail::MailSecurity::StartTls;
    account.user = user;
    account.password = password;
    account.folder = QStringLiteral("INBOX");
    return std::make_unique<mail::ImapSource>(std::move(account));
}

QCoro::Task<> connectOnce(QString way, QString host, quint16 port, QString user, QString password)
{
    if (way.startsWith(QStringLiteral("smtp"))) {
        mail::MailServer server;
        server.host = host;
        server.port = port;
        server.security = way == QStringLiteral("smtp-tls") ? mail::MailSecurity::Tls : mail::MailSecurity::StartTls;
        co_await mail::sendMail(server, user, password, user, QStringLiteral("orders@wholesale.test"),
                                "Subject: probe\r\n\r\nprobe\r\n");
        co_return;
    }
    const std::unique_ptr<mail::ImapSource> source = imapSource(way, host, port, user, password);
    co_await source->folders();
    co_await source->close();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 5 != 0) {
        std::fputs("usage: system_roots_probe [WAY HOST PORT USER PASSWORD]...\n", stderr);
        return 2;
    }
    for (qsizetype at = 0; at < arguments.size(); at += 5) {
        try {
            testsupport::runTask(connectOnce(arguments[at], arguments[at + 1], quint16(arguments[at + 2].toUInt()),
                                             arguments[at + 3], arguments[at + 4]));
            std::puts("ok");
        } catch (const base::UserError &error) {
            std::puts(error.message().toUtf8().constData());
        }
    }
    return 0;
}
