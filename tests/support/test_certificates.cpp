/*
 * Makes a short-lived certificate authority and a server certificate by running openssl three
 * times in a temporary folder. The constructor does all the work and loads the authority's
 * certificate as its last step, so a failure at any earlier point leaves the list empty and
 * isValid() false. The path methods return names in that folder whether or not the files were
 * made.
 */
#include "tests/support/test_certificates.h"

#include <QFile>
#include <QProcess>

namespace testsupport {

namespace {

// The working directory lets the arguments use bare file names. A missing program, a crash, a
// non-zero exit code or a run over 30 seconds all give false.
bool openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

TestCertificates::TestCertificates()
{
    const QString folder = m_dir.path();
    // A temporary folder is created for its owner alone, so reading and entering it are opened to
    // others here.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The signing step takes the address extension from this file, and clients compare the IP
    // address they connect to with it.
    QFile extension(m_dir.filePath(QStringLiteral("server.ext")));
    if (!extension.open(QIODevice::WriteOnly) || extension.write("subjectAltName=IP:127.0.0.1\n") < 0)
        return;
    extension.close();
    // Both keys are written unencrypted (-nodes), so openssl does not stop to ask for a
    // passphrase.
    const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order matters: the authority's key and certificate come first, then the server's key and
    // request, and the last command signs that request with the authority's key. The first failure
    // skips the rest.
    const bool made =
        openssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey
                            + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                          QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                          QStringLiteral("-subj"), QStringLiteral("/CN=Test mail authority")})
        && openssl(folder, QStringList{QStringLiteral("req")} + newKey
                               + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                             QStringLiteral("-out"), QStringLiteral("server.csr"),
                                             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
        && openssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                            QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                            QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                            QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                            QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")});
    if (!made)
        return;
    // openssl writes a private key readable by its owner alone, which would shut out a server that
    // runs as another user.
    QFile::setPermissions(keyPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    m_authority = QSslCertificate::fromPath(authorityPath());
}

QString TestCertificates::authorityPath() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

QString TestCertificates::certificatePath() const
{
    return m_dir.filePath(QStringLiteral("server.pem"));
}

QString TestCertificates::keyPath() const
{
    return m_dir.filePath(QStringLiteral("server.key"));
}

}  // namespace testsupport
