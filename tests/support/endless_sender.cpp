#include "tests/support/endless_sender.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

// Ahead of what the other side has taken; enough to keep a loopback link full.
constexpr qint64 mostQueued = 1024 * 1024;

bool isOpen(const QTcpSocket *socket)
{
    return socket->state() == QAbstractSocket::ConnectedState;
}

// A TLS socket moves what it has encrypted to a buffer of its own.
qint64 queued(const QTcpSocket *socket)
{
    const auto *tls = qobject_cast<const QSslSocket *>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

void drip(QTcpSocket *socket, QByteArray piece, std::chrono::milliseconds pause)
{
    if (!isOpen(socket))
        return;
    socket->write(piece);
    QTimer::singleShot(pause, socket, [socket, piece, pause] { drip(socket, piece, pause); });
}

}  // namespace

void sendEndlessly(QTcpSocket *socket, QByteArray piece, std::chrono::milliseconds pause)
{
    if (pause.count() > 0) {
        drip(socket, std::move(piece), pause);
        return;
    }
    const auto topUp = [socket, piece] {
        while (isOpen(socket) && queued(socket) < mostQueued)
            socket->write(piece);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, socket, topUp);
    topUp();
}

}  // namespace testsupport
