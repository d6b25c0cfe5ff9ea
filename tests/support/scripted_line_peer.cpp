#include "tests/support/scripted_line_peer.h"

#include "tests/support/test_certificates.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

namespace testsupport {

ScriptedLinePeer::ScriptedLinePeer(QByteArray greeting, Script script, const TestCertificates *tls)
    : m_greeting(std::move(greeting))
    , m_script(std::move(script))
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(QSslCertificate::fromPath(tls->certificatePath()));
        QFile key(tls->keyPath());
        if (key.open(QIODevice::ReadOnly))
            configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(m_greeting);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    QByteArray line = socket->readLine();
                    while (line.endsWith('\n') || line.endsWith('\r'))
                        line.chop(1);
                    m_lines.append(line);
                    const LineAnswer answer = m_script(line);
                    socket->write(answer.send);
                    if (answer.then == LineAnswer::Then::Drop) {
                        socket->flush();
                        socket->disconnectFromHost();
                        return;
                    }
                }
            });
        }
    });
}

}  // namespace testsupport
