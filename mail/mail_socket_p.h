#pragma once

#include "mail/mail_server.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QSslSocket>
#include <QTimer>

#include <coroutine>

namespace mail {

// Refuses (AppError) a user name or password with a line break, which could
// end a command early and start another.
void refuseLineBreaks(const QString &credential);

// What a MailLimitError says of an answer past its bound.
QString answerTooLarge();

// A line-oriented connection to a mail server, shared by the IMAP and SMTP
// clients. Connecting has a limit of its own; after startCommand() every wait
// ends when no byte has come or gone for the server's inactivity limit, and
// when the command has run for the server's command limit. What it holds of
// the server's answers is bounded as they arrive: a line, a run of bytes.
// Failures are our own Greek TimeoutError, TransportError or MailLimitError,
// never Qt's English text.
class MailSocket : public QObject {
public:
    explicit MailSocket(MailServer server);
    ~MailSocket() override;

    // Connects, and for TLS waits until the server's certificate has been checked.
    QCoro::Task<> open();
    // Upgrades the open plain connection to TLS.
    QCoro::Task<> startTls();

    // A command begins: its silence and its whole time are limited from here.
    void startCommand();
    void write(const QByteArray &bytes);
    // The next line without its CRLF (a bare LF is taken too); a longer line
    // than `longest` is refused as it arrives.
    QCoro::Task<QByteArray> readLine(qsizetype longest);
    // Exactly `count` bytes; the caller has bounded the count.
    QCoro::Task<QByteArray> readBytes(qsizetype count);
    // Drops the connection and fails with MailLimitError: the answer is past
    // what a working server sends.
    [[noreturn]] void refuseAnswer();

    // Bytes received but not read yet.
    bool hasUnread() const;
    bool isOpen() const;
    void abort();

private:
    struct Activity {
        MailSocket &socket;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { socket.m_waiting = waiting; }
        void await_resume() const noexcept {}
    };

    // Waits for more received bytes.
    QCoro::Task<> fill();
    void consume(qsizetype count);
    QCoro::Task<> waitForActivity();
    // A time limit ran out: the command's whole time drops the connection.
    void throwIfOverTime();
    // Resumes the waiter from the event loop, never inside a socket's signal:
    // the resumed code may delete the socket.
    void wake();
    // Bytes came or went: the silence starts again.
    void noteActivity();
    void throwIfBroken() const;

    MailServer m_server;
    QSslSocket m_socket;
    QDeadlineTimer m_deadline;
    QDeadlineTimer m_commandEnds = QDeadlineTimer::Forever;
    QTimer m_timer;
    std::coroutine_handle<> m_waiting;
    // Received bytes; those before m_start are handed out already.
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_certificateRefused = false;
    bool m_inCommand = false;
};

}  // namespace mail
