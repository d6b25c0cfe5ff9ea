/*
 * Serves HTTP on the loopback address until one expected request arrives, then answers it and
 * shuts down. Bytes from each connection are gathered until the request head is complete, parsed,
 * and offered to the caller's predicate; a match is stored and wakes the coroutine in
 * waitForRequest. Requests that arrive before anyone waits are parked and offered later. The
 * caller finishes with answer, which replies on the stored connection and closes the rest. An
 * optional idle limit ends the wait with a TimeoutError.
 */
#include "platform/loopback_listener.h"

#include "platform/wakeup_p.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <vector>

namespace platform {

namespace {

// A browser's request head is far smaller; anything longer is not one.
constexpr qsizetype maxHeadBytes = 16 * 1024;
// A client that does not take its answer within this time has its connection aborted, which also
// frees the socket.
constexpr std::chrono::seconds answerFlushLimit{5};

// The plus signs are replaced before percent decoding, so that an encoded plus survives: "a%2Bb+c"
// becomes "a+b c".
QString formDecoded(QByteArray text)
{
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

std::optional<LoopbackRequest> parseRequestLine(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(' ');
    // Splitting keeps empty parts, so a doubled space gives a fourth part and the line is refused.
    // A target must start with a slash, which rules out absolute URLs.
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/"))
        return std::nullopt;
    LoopbackRequest request;
    request.method = parts[0];
    const QByteArray &target = parts[1];
    const qsizetype queryStart = target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(target.left(queryStart));
    if (queryStart >= 0) {
        // Pairs are split before they are decoded, so an encoded ampersand stays in its value:
        // "q=a%26b&x=1" gives q as "a&b" and x as "1".
        for (const QByteArray &pair : target.mid(queryStart + 1).split('&')) {
            if (pair.isEmpty())
                continue;
            const qsizetype equals = pair.indexOf('=');
            request.query.emplaceBack(formDecoded(pair.left(equals)),
                                      equals < 0 ? QString() : formDecoded(pair.mid(equals + 1)));
        }
    }
    return request;
}

// An unlisted status gets an empty phrase; the status line keeps the space before it.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 404:
        return QByteArrayLiteral("Not Found");
    default:
        return {};
    }
}

// Sends a whole answer and closes the connection once it is written. The socket
// leaves the server, so that closing the listener does not cut the answer off.
void respond(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body)
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty())
        answer += "Content-Type: " + contentType + "\r\n";
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\n"
              + "Connection: close\r\n\r\n" + body;
    // Drops the handlers that captured the server, since the socket may outlive it from here on.
    // This has to precede the new disconnected connection below, which it would otherwise remove
    // too.
    socket->disconnect();
    socket->setParent(nullptr);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(answerFlushLimit, socket, &QTcpSocket::abort);
    socket->write(answer);
    // Closing waits until the pending bytes are written, unlike abort.
    socket->disconnectFromHost();
}

}  // namespace

// Tells an absent item from one with an empty value, which queryItem alone cannot do.
bool LoopbackRequest::hasQueryItem(QStringView name) const
{
    for (const auto &[key, value] : query)
        if (key == name)
            return true;
    return false;
}

// The first of several items with the same name wins.
QString LoopbackRequest::queryItem(QStringView name) const
{
    for (const auto &[key, value] : query)
        if (key == name)
            return value;
    return {};
}

class LoopbackServer {
public:
    LoopbackServer()
    {
        m_idle.setSingleShot(true);
        // A coarse timer may fire some percent early or late.
        m_idle.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_idle, &QTimer::timeout, &m_idle, [this] {
            m_timedOut = true;
            m_wakeup.wake();
        });
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { acceptConnections(); });
    }

    void listen(quint16 port)
    {
        // Port 0 lets the system pick a free port, which port() then reports.
        if (!m_server.listen(QHostAddress::LocalHost, port))
            throw TransportError(QStringLiteral("Η τοπική θύρα της σύνδεσης δεν είναι διαθέσιμη."));
    }

    quint16 port() const { return m_server.serverPort(); }

    void setIdleLimit(std::chrono::milliseconds limit)
    {
        m_idle.setInterval(limit);
        restartIdleTimer();
    }

    void restartIdleTimer()
    {
        // A new timer has an interval of 0, so without a limit set the wait never times out.
        if (m_idle.interval() <= 0)
            return;
        // Takes back a timeout that fired before the waiter looked at it.
        m_timedOut = false;
        m_idle.start();
    }

    QCoro::Task<LoopbackRequest> waitForRequest(std::function<bool(const LoopbackRequest &)> expected)
    {
        m_expected = std::move(expected);
        // The predicate is already set, so consider decides on each parked request instead of
        // parking it again. Connections that closed meanwhile have null pointers and are skipped.
        for (auto &[request, socket] : std::exchange(m_early, {}))
            if (socket)
                consider(request, socket);
        // Both flags are checked before suspending, so a match among the parked requests returns
        // without waiting. A request accepted alongside a timeout wins.
        while (!m_accepted && !m_timedOut)
            co_await m_wakeup.changed();
        if (!m_accepted)
            throw TimeoutError(
                QStringLiteral("Έληξε ο χρόνος αναμονής για την επιστροφή από το πρόγραμμα περιήγησης."));
        // A copy: QCoro moves from a member that is co_returned as it is.
        LoopbackRequest accepted = *m_accepted;
        co_return accepted;
    }

    void answer(int status, const QByteArray &contentType, const QByteArray &body)
    {
        // Answering comes first because respond takes the socket out of the server's children,
        // which are deleted below. If the browser has already gone, only the shutdown happens.
        if (m_acceptedSocket)
            respond(m_acceptedSocket, status, contentType, body);
        m_idle.stop();
        m_server.close();
        // Connections still open (a browser's second tab, an idle keep-alive) go with the listener.
        qDeleteAll(m_server.findChildren<QTcpSocket *>());
    }

private:
    void acceptConnections()
    {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                m_heads.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void readFrom(QTcpSocket *socket)
    {
        QByteArray &head = m_heads[socket];
        head += socket->readAll();
        const qsizetype lineEnd = head.indexOf("\r\n");
        const bool complete = head.contains("\r\n\r\n");
        // A head may come in pieces, so an incomplete one waits for more data. Past 16384 bytes
        // without the closing blank line it is given up and answered with 400.
        if (!complete && head.size() <= maxHeadBytes)
            return;
        const std::optional<LoopbackRequest> request =
            complete ? parseRequestLine(head.left(lineEnd)) : std::optional<LoopbackRequest>();
        // head refers into this entry, so it is removed only after the request line has been
        // parsed.
        m_heads.remove(socket);
        // One request per connection: whatever follows it is not read.
        QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        if (!request) {
            respond(socket, 400, {}, {});
            return;
        }
        // Any well-formed request counts as activity, even one that is then answered with 404.
        restartIdleTimer();
        consider(*request, socket);
    }

    void consider(const LoopbackRequest &request, QTcpSocket *socket)
    {
        // An empty predicate means that waitForRequest has not been called yet.
        if (!m_expected) {
            m_early.emplace_back(request, socket);
            return;
        }
        // The first match is final: later requests get 404 even if they match, as does an
        // unrelated one such as a browser's icon request.
        if (m_accepted || !m_expected(request)) {
            respond(socket, 404, {}, {});
            return;
        }
        // Request and socket are both stored before the wake, so the waiter finds them whenever it
        // resumes.
        m_accepted = request;
        m_acceptedSocket = socket;
        m_wakeup.wake();
    }

    QTcpServer m_server;
    QTimer m_idle;
    bool m_timedOut = false;
    // Unfinished heads by connection; an entry goes when its head is settled or its connection
    // closes.
    QHash<QTcpSocket *, QByteArray> m_heads;
    std::function<bool(const LoopbackRequest &)> m_expected;
    std::vector<std::pair<LoopbackRequest, QPointer<QTcpSocket>>> m_early;
    std::optional<LoopbackRequest> m_accepted;
    QPointer<QTcpSocket> m_acceptedSocket;
    Wakeup m_wakeup;
};

LoopbackListener::LoopbackListener() : m_server(std::make_unique<LoopbackServer>())
{}

LoopbackListener::~LoopbackListener() = default;

void LoopbackListener::listen(quint16 port)
{
    m_server->listen(port);
}

quint16 LoopbackListener::port() const
{
    return m_server->port();
}

void LoopbackListener::setIdleLimit(std::chrono::milliseconds limit)
{
    m_server->setIdleLimit(limit);
}

void LoopbackListener::restartIdleTimer()
{
    m_server->restartIdleTimer();
}

// The returned task works on the server's members, so the listener must stay alive while it is
// awaited.
QCoro::Task<LoopbackRequest> LoopbackListener::waitForRequest(std::function<bool(const LoopbackRequest &)> expected)
{
    return m_server->waitForRequest(std::move(expected));
}

void LoopbackListener::answer(int status, const QByteArray &contentType, const QByteArray &body)
{
    m_server->answer(status, contentType, body);
}

}  // namespace platform
