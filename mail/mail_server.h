#pragma once

#include "platform/transport_errors.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>

namespace mail {

// How a connection to a mail server is secured. There is no plain mode: a
// server that will not upgrade is refused before anything secret is sent.
enum class MailSecurity {
    Tls,       // TLS from the first byte
    StartTls,  // a plain greeting, then upgraded before the login
};

// Where a mail server is and how long we wait for it.
struct MailServer {
    QString host;
    quint16 port = 0;
    MailSecurity security = MailSecurity::Tls;
    // Trusted besides the system's authorities (the tests' own); checks are
    // never turned off. Without any, the system's are looked up as needed.
    QList<QSslCertificate> extraAuthorities;
    std::chrono::milliseconds connectLimit{std::chrono::seconds(20)};
    // How long a command may go without a byte either way: a large message on
    // a slow link keeps arriving, a server that stopped answering does not.
    std::chrono::milliseconds inactivityLimit{std::chrono::seconds(60)};
    // How long one command may take in all, however steadily its answer
    // keeps coming: a server that drips never holds it for ever.
    std::chrono::milliseconds commandLimit{std::chrono::minutes(5)};
};

// The server's answer went past a bound that no working server comes near (a
// line, a literal, the answers of one command, the command's whole time). The
// connection has been dropped; asking again would only meet the same answer.
class MailLimitError : public platform::TransportError {
public:
    using TransportError::TransportError;
};

}  // namespace mail
