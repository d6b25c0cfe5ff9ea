#include "platform/single_copy.h"

#include "platform/folders.h"
#include "platform/json.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(copyLog, "brevanto.copy")

using namespace std::chrono_literals;

constexpr auto connectLimit = 500ms;
constexpr auto answerLimit = 3s;
constexpr auto retryPause = 200ms;
constexpr qint64 requestLimit = 1 << 20;
const QByteArray accepted = QByteArrayLiteral("ok\n");

// Per user and per support folder, short enough for a socket path. Windows
// keeps each user's pipes apart itself.
QString serverNameFor(const QString &supportDir)
{
    const QString folder =
        QString::fromLatin1(QCryptographicHash::hash(supportDir.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
#ifdef _WIN32
    return QStringLiteral("brevanto-%1").arg(folder);
#else
    return QStringLiteral("brevanto-%1-%2").arg(geteuid()).arg(folder);
#endif
}

QByteArray requestOf(const QStringList &arguments)
{
    Json list = Json::array();
    for (const QString &argument : arguments)
        list.push_back(toUtf8(argument));
    return encodeJson(list) + '\n';
}

std::optional<QStringList> argumentsOf(const QByteArray &request)
{
    const std::optional<Json> list = parseJson(request.trimmed());
    if (!list || !list->is_array())
        return std::nullopt;
    QStringList arguments;
    for (const Json &argument : *list) {
        if (!argument.is_string())
            return std::nullopt;
        arguments.append(textForm(argument));
    }
    return arguments;
}

// Every wait ends by the deadline, however the running copy behaves.
bool handOver(const QString &serverName, const QStringList &arguments, const QDeadlineTimer &deadline)
{
    const auto left = [&deadline](std::chrono::milliseconds most) {
        return int(std::min<qint64>(most.count(), std::max<qint64>(deadline.remainingTime(), 0)));
    };
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(left(connectLimit)))
        return false;
    socket.write(requestOf(arguments));
    if (!socket.waitForBytesWritten(left(answerLimit)))
        return false;
    while (!socket.canReadLine() && !deadline.hasExpired() && socket.waitForReadyRead(left(answerLimit))) {}
    return socket.canReadLine() && socket.readLine() == accepted;
}

}  // namespace

SingleCopy::SingleCopy(QObject *parent) : QObject(parent)
{}

SingleCopy::~SingleCopy() = default;

SingleCopy::Claim SingleCopy::claim(const QStringList &arguments, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    const std::optional<QString> supportDir = appSupportDir();
    // Without a support folder there is no store that two copies could share.
    if (!supportDir)
        return Claim::first;
    m_serverName = serverNameFor(*supportDir);
    m_lock = std::make_unique<QLockFile>(*supportDir + QStringLiteral("/running.lock"));
    // Only a lock whose process has ended is stale, however long a copy runs.
    m_lock->setStaleLockTime(0);
    for (;;) {
        if (m_lock->tryLock(0)) {
            if (!listen())
                qCWarning(copyLog, "later starts cannot reach this copy: %s", qUtf8Printable(m_server->errorString()));
            return Claim::first;
        }
        if (handOver(m_serverName, arguments, deadline))
            return Claim::handedOver;
        // A folder that takes no lock file takes no documents either: the store
        // opens for reading only, and two such copies cannot harm it.
        if (m_lock->error() != QLockFile::LockFailedError)
            return Claim::first;
        if (deadline.hasExpired())
            return Claim::busy;
        QThread::msleep(std::min<qint64>(std::chrono::milliseconds(retryPause).count(), deadline.remainingTime()));
    }
}

// Only the lock's holder gets here, so a socket left by a copy that ended is its own.
bool SingleCopy::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleCopy::answer);
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void SingleCopy::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A start that connects and never asks does not hold the socket open.
        QTimer::singleShot(answerLimit, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > requestLimit)
                    socket->abort();
                return;
            }
            const std::optional<QStringList> arguments = argumentsOf(socket->readLine(requestLimit));
            if (!arguments) {
                socket->abort();
                return;
            }
            socket->write(accepted);
            socket->disconnectFromServer();
            qCInfo(copyLog, "a later start handed over %lld arguments", qlonglong(arguments->size()));
            emit handedOver(*arguments);
        });
    }
}

}  // namespace platform
