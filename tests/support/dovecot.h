#pragma once

#include "tests/support/test_certificates.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace testsupport {

// A private Dovecot for one test program: a configuration of its own in a
// temporary folder, one passwd-file user with a maildir, a plain (STARTTLS)
// and a TLS listener on 127.0.0.1 at free ports, and a certificate of the
// tests' own authority. It dies with the test program.
class DovecotServer {
public:
    DovecotServer();
    ~DovecotServer();

    bool isRunning() const;
    quint16 plainPort() const { return m_plainPort; }
    quint16 tlsPort() const { return m_tlsPort; }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }
    const QList<QSslCertificate> &authority() const { return m_certificates.authority(); }
    const TestCertificates &certificates() const { return m_certificates; }

    // Stores the messages through Python's imaplib (an independent client) with
    // these arrival times; returns their UIDs in order, empty on failure.
    QList<quint32> append(const QString &folder, const QList<std::pair<QByteArray, QDateTime>> &messages) const;
    bool createFolder(const QString &folder) const;
    // The message's flags as doveadm reports them, such as "\Seen".
    QString flags(const QString &folder, quint32 uid) const;
    // Ends every session of the user, as an administrator would.
    bool kick() const;

private:
    QByteArray doveadm(const QStringList &arguments) const;

    TestCertificates m_certificates;
    QTemporaryDir m_dir;
    QString m_user = QStringLiteral("clerk@example.test");
    QString m_password = QStringLiteral("πάσο\"word\\1");
    quint16 m_plainPort = 0;
    quint16 m_tlsPort = 0;
    std::unique_ptr<QProcess> m_server;
};

}  // namespace testsupport
