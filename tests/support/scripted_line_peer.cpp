/*
 * Plays the server side of a line-based protocol on a local port, plain or over TLS. Each
 * connection gets the greeting, then every complete line is recorded and passed to the script,
 * whose answer is sent whole, in pieces or endlessly, or ends the connection. Sockets busy with a
 * paced answer sit in m_trickling, which keeps their further lines waiting.
 */
#include "tests/support/scripted_line_peer.h"

#include "tests/support/endless_sender.h"
#include "tests/support/test_certificates.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

// Sends the answer piece by piece, then goes on with the socket's lines.
void trickle(QTcpSocket *socket, QByteArray rest, const LineAnswer &answer, std::function<void()> then)
{
    // With pieces of 2, an answer of 5 bytes goes out as 2, 2 and 1, and the continuation runs
    // right after the last.
    socket->write(rest.left(answer.trickle));
    rest.remove(0, answer.trickle);
    if (rest.isEmpty()) {
        then();
        return;
    }
    // The socket is the timer's context, so a piece still due is dropped when the socket is
    // destroyed.
    QTimer::singleShot(answer.pause, socket,
                       [socket, rest, answer, then] { trickle(socket, rest, answer, std::move(then)); });
}

}  // namespace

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
            configuration.setPrivateKey(QSslKey(&key, QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Port 0 lets the system pick a free port.
    m_server->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Forgets the address, since a later socket could be allocated at the same one and
            // would then go unanswered.
            QObject::connect(socket, &QObject::destroyed, m_server.get(),
                             [this, socket] { m_trickling.remove(socket); });
            socket->write(m_greeting);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        }
    });
}

// Answers the lines received so far; a trickling answer holds the rest back.
void ScriptedLinePeer::answer(QTcpSocket *socket)
{
    if (m_trickling.contains(socket))
        return;
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        m_lines.append(line);
        const LineAnswer answer = m_script(line);
        if (answer.trickle > 0) {
            m_trickling.insert(socket);
            trickle(socket, answer.send, answer, [this, socket] {
                // The mark must go first, or the call below would return at once. That call picks
                // up lines already buffered, for which no new readyRead need come.
                m_trickling.remove(socket);
                this->answer(socket);
            });
            return;
        }
        socket->write(answer.send);
        if (!answer.repeat.isEmpty()) {
            // This mark stays until the socket is destroyed, so later lines on the connection are
            // neither recorded nor answered.
            m_trickling.insert(socket);
            sendEndlessly(socket, answer.repeat, answer.pause);
            return;
        }
        if (answer.then == LineAnswer::Then::Drop) {
            socket->flush();
            socket->disconnectFromHost();
            return;
        }
    }
}

}  // namespace testsupport
