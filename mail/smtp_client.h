#pragma once

#include "mail/mail_server.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace mail {

// The SMTP server refused a step (a 4xx or 5xx answer).
class SmtpError : public platform::AppError {
public:
    using AppError::AppError;
};

// TLS from the start on 465; every other port is upgraded with STARTTLS.
MailSecurity smtpSecurityFor(quint16 port);

// Sends one message: EHLO, STARTTLS where asked and EHLO again, AUTH LOGIN
// over the secured connection only, MAIL FROM, RCPT TO, the dot-stuffed data,
// QUIT. QUIT is sent after a failed step too; the first failure is passed on.
// The message must have CRLF line ends (buildOrderMail).
QCoro::Task<> sendMail(MailServer server, QString user, QString password, QString from, QString to, QByteArray message);

}  // namespace mail
