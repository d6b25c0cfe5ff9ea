#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A private certificate authority and a server certificate it signed for
// 127.0.0.1 (subjectAltName IP:127.0.0.1), made with the openssl program.
// Their keys are elliptic-curve keys (P-256), which take no time to make.
// The folder is readable by the servers' own users.
class TestCertificates {
public:
    TestCertificates();

    bool isValid() const { return !m_authority.isEmpty(); }
    QString certificatePath() const;
    QString keyPath() const;
    // The authority's own certificate (PEM).
    QString authorityPath() const;
    // What a client trusts to accept the server's certificate.
    const QList<QSslCertificate> &authority() const { return m_authority; }

private:
    QTemporaryDir m_dir;
    QList<QSslCertificate> m_authority;
};

}  // namespace testsupport
