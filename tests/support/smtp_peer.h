#pragma once

#include "tests/support/test_certificates.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace testsupport {

// A private aiosmtpd (through /usr/bin/python3) on 127.0.0.1 and a free port,
// with AUTH LOGIN for one user. It stops with the object and dies with the test
// program. It starts at construction and is waited for by isRunning(), so that
// several peers start side by side.
class SmtpPeer {
public:
    enum class Mode { Plain, StartTls, Tls };

    SmtpPeer(Mode mode, const TestCertificates &certificates, QString user, QString password);
    ~SmtpPeer();

    bool isRunning() const;
    quint16 port() const { return m_port; }
    // The n-th accepted message (from 1) as the peer read it: envelope, headers,
    // body and attachments (name, type, base64 data). Empty when there is none.
    QJsonObject message(int number) const;
    QByteArray rawMessage(int number) const;

private:
    QTemporaryDir m_out;
    quint16 m_port = 0;
    mutable std::optional<bool> m_running;
    std::unique_ptr<QProcess> m_process;
};

}  // namespace testsupport
