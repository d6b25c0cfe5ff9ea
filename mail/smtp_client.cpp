#include "mail/smtp_client.h"

#include "mail/mail_socket_p.h"
#include "mail/smtp_message.h"
#include "platform/transport_errors.h"

namespace mail {

namespace {

// Our name in EHLO: a fixed one, so that nothing about this computer is told.
const QByteArray ehloName = QByteArrayLiteral("brevanto.localdomain");

// A reply line is at most 512 bytes by the standard; a long way past it the
// server has gone wrong, and so has a reply of more lines than any server writes.
constexpr qsizetype maxSmtpLineBytes = 64 * 1024;
constexpr qsizetype maxReplyBytes = 1024 * 1024;

// Lines that begin with "." get one more, so that none ends the data early.
QByteArray dotStuffed(const QByteArray &message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 64 + 8);
    qsizetype at = 0;
    while (at < message.size()) {
        qsizetype end = message.indexOf('\n', at);
        end = end < 0 ? message.size() : end + 1;
        if (message.at(at) == '.')
            out += '.';
        out += QByteArrayView(message).sliced(at, end - at);
        at = end;
    }
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out + ".\r\n";
}

class SmtpSession {
public:
    explicit SmtpSession(MailServer server) : m_socket(std::move(server)) {}

    QCoro::Task<> open() { co_await m_socket.open(); }
    QCoro::Task<> startTls() { co_await m_socket.startTls(); }
    bool hasUnread() const { return m_socket.hasUnread(); }

    // Sends a line (none for the greeting) and reads the whole, perhaps multi-line, reply.
    QCoro::Task<int> exchange(QByteArray line)
    {
        m_socket.startCommand();
        if (!line.isEmpty())
            m_socket.write(line);
        qsizetype gathered = 0;
        for (;;) {
            const QByteArray reply = co_await m_socket.readLine(maxSmtpLineBytes);
            gathered += reply.size() + 2;
            if (gathered > maxReplyBytes)
                m_socket.refuseAnswer();
            bool ok = false;
            const int code = reply.left(3).toInt(&ok);
            if (!ok || reply.size() < 3)
                throw platform::TransportError(
                    QStringLiteral("Ο διακομιστής αποστολής email απάντησε με τρόπο που δεν αναγνωρίζεται."));
            if (reply.size() == 3 || reply.at(3) != '-')
                co_return code;
        }
    }

    // As exchange(), failing unless the reply has the expected first digit.
    QCoro::Task<> expect(QByteArray line, int firstDigit, QString refusal)
    {
        const int code = co_await exchange(std::move(line));
        if (code / 100 != firstDigit)
            throw SmtpError(refusal, {QString::number(code)});
    }

private:
    MailSocket m_socket;
};

QCoro::Task<> converse(SmtpSession &session, MailServer server, QString user, QString password, QString from,
                       QString to, QByteArray message)
{
    const QString refused = QStringLiteral("Ο διακομιστής αποστολής email αρνήθηκε την αποστολή (κωδικός {0}).");
    co_await session.open();
    co_await session.expect(QByteArray(), 2, refused);
    co_await session.expect("EHLO " + ehloName + "\r\n", 2, refused);
    if (server.security == MailSecurity::StartTls) {
        const int code = co_await session.exchange(QByteArrayLiteral("STARTTLS\r\n"));
        if (code != 220)
            throw SmtpError(QStringLiteral("Ο διακομιστής αποστολής email δεν προσφέρει ασφαλή σύνδεση (STARTTLS)."));
        // Text sent before the upgrade could pose as answers after it.
        if (session.hasUnread())
            throw platform::TransportError(QStringLiteral("Η ασφαλής σύνδεση με τον διακομιστή email απέτυχε."));
        co_await session.startTls();
        co_await session.expect("EHLO " + ehloName + "\r\n", 2, refused);
    }
    const QString badLogin = QStringLiteral("Ο διακομιστής αποστολής email δεν δέχτηκε το email/κωδικό (κωδικός {0}).");
    co_await session.expect(QByteArrayLiteral("AUTH LOGIN\r\n"), 3, badLogin);
    co_await session.expect(user.toUtf8().toBase64() + "\r\n", 3, badLogin);
    co_await session.expect(password.toUtf8().toBase64() + "\r\n", 2, badLogin);
    co_await session.expect("MAIL FROM:<" + from.toUtf8() + ">\r\n", 2, refused);
    co_await session.expect("RCPT TO:<" + to.toUtf8() + ">\r\n", 2, refused);
    co_await session.expect(QByteArrayLiteral("DATA\r\n"), 3, refused);
    co_await session.expect(dotStuffed(message), 2, refused);
}

}  // namespace

MailSecurity smtpSecurityFor(quint16 port)
{
    return port == 465 ? MailSecurity::Tls : MailSecurity::StartTls;
}

QCoro::Task<> sendMail(MailServer server, QString user, QString password, QString from, QString to, QByteArray message)
{
    checkMailAddress(from);
    checkMailAddress(to);
    refuseLineBreaks(user);
    refuseLineBreaks(password);
    SmtpSession session(server);
    std::exception_ptr failure;
    bool answering = true;
    try {
        co_await converse(session, server, user, password, from, to, message);
    } catch (const SmtpError &) {
        failure = std::current_exception();
    } catch (...) {
        // A stalled or dropped connection has no use for a goodbye.
        failure = std::current_exception();
        answering = false;
    }
    if (answering) {
        try {
            co_await session.exchange(QByteArrayLiteral("QUIT\r\n"));
        } catch (const platform::AppError &) {}
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace mail
