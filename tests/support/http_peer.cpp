/*
 * Plays scripted HTTP answers to real connections on the loopback address and records the
 * requests. Bytes gather per socket in readFrom() until takeRequest() finds a whole request; then
 * an answer is chosen and play() walks through its steps, which the PeerAnswer methods have
 * appended in call order. Everything runs on the event loop, so the thread that owns the peer must
 * keep its loop turning for answers to go out.
 */
#include "tests/support/http_peer.h"

#include "tests/support/endless_sender.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {

namespace {

// The whole request in the buffer, or none yet: a head and a body of the
// stated length.
std::optional<RecordedRequest> takeRequest(QByteArray &buffer)
{
    // Until the blank line has arrived the buffer is left untouched, and the next read tries again
    // from its start.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // The target is only a path and query such as "/a?b=1"; the made-up host turns it into a full
    // URL that QUrl can take apart.
    const QUrl target(QStringLiteral("http://peer") + QString::fromUtf8(requestLine.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.emplaceBack(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing header gives an empty array, which converts to 0: the request then ends with its
    // head. The 4 below is the length of the blank-line marker, so a head of 100 bytes with a body
    // of 20 needs 124 bytes.
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);
    return request;
}

}  // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // The first match wins, and names are compared without regard to case, as HTTP requires.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

PeerAnswer PeerAnswer::reply(int status, const QByteArray &body, const PeerHeaders &headers)
{
    PeerHeaders all = headers;
    // Added after the given headers, so callers should not pass a Content-Length of their own.
    all.emplaceBack("Content-Length", QByteArray::number(body.size()));
    PeerAnswer answer;
    answer.head(status, all).send(body);
    return answer;
}

PeerAnswer &PeerAnswer::head(int status, const PeerHeaders &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    return send(head + "Connection: close\r\n\r\n");
}

PeerAnswer &PeerAnswer::send(const QByteArray &bytes)
{
    m_steps.append(bytes);
    return *this;
}

PeerAnswer &PeerAnswer::chunk(const QByteArray &bytes)
{
    return send(framedChunk(bytes));
}

QByteArray PeerAnswer::framedChunk(const QByteArray &bytes)
{
    // The size is in hexadecimal, as chunked encoding demands: 26 bytes are announced as "1a".
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

PeerAnswer &PeerAnswer::repeat(const QByteArray &bytes, std::chrono::milliseconds pause)
{
    m_steps.append(Repeat{bytes, pause});
    return *this;
}

PeerAnswer &PeerAnswer::lastChunk()
{
    return send(QByteArrayLiteral("0\r\n\r\n"));
}

PeerAnswer &PeerAnswer::wait(std::chrono::milliseconds pause)
{
    m_steps.append(pause);
    return *this;
}

PeerAnswer &PeerAnswer::stall()
{
    m_steps.append(Stall{});
    return *this;
}

PeerAnswer &PeerAnswer::drop()
{
    m_steps.append(Drop{});
    return *this;
}

HttpPeer::HttpPeer(quint16 port)
{
    m_server.listen(QHostAddress::LocalHost, port);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
    });
}

QUrl HttpPeer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void HttpPeer::enqueue(PeerAnswer answer)
{
    m_answers.push_back(std::move(answer));
}

void HttpPeer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    std::optional<RecordedRequest> request = takeRequest(buffer);
    if (!request)
        return;
    // This ends the life of what the reference `buffer` points to, so it must not be used below.
    // Bytes after the first request go with it.
    m_buffers.remove(socket);
    m_requests.append(std::move(*request));
    // One request per connection: every answer closes it.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    PeerAnswer answer = PeerAnswer::reply(404);
    // The responder is asked first and sees the request just recorded; when it is absent or
    // declines, the oldest queued answer is used up, and with none left the 404 stands.
    if (std::optional<PeerAnswer> decided = m_responder ? m_responder(m_requests.last()) : std::nullopt) {
        answer = std::move(*decided);
    } else if (!m_answers.empty()) {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    }
    play(socket, std::move(answer), 0);
}

void HttpPeer::play(QTcpSocket *socket, PeerAnswer answer, qsizetype from)
{
    for (qsizetype i = from; i < answer.m_steps.size(); ++i) {
        const PeerAnswer::Step &step = answer.m_steps[i];
        if (const auto *bytes = std::get_if<QByteArray>(&step)) {
            socket->write(*bytes);
            // Pushes these bytes out now, so that a following pause separates them on the wire.
            socket->flush();
        } else if (const auto *pause = std::get_if<std::chrono::milliseconds>(&step)) {
            // The timer carries a copy of the answer and resumes after this step: with head, wait,
            // body it stops at 1 and goes on at 2. The socket as context cancels it if the socket
            // is destroyed first.
            QTimer::singleShot(*pause, socket, [this, socket, answer, i] { play(socket, answer, i + 1); });
            return;
        } else if (const auto *repeat = std::get_if<PeerAnswer::Repeat>(&step)) {
            sendEndlessly(socket, repeat->bytes, repeat->pause);
            return;
        } else if (std::holds_alternative<PeerAnswer::Stall>(step)) {
            // The connection stays open and silent; steps after a stall or a repeat are not
            // played.
            return;
        } else {
            // Closes at once and discards unsent bytes, unlike disconnectFromHost() below, which
            // first sends what is still queued.
            socket->abort();
            return;
        }
    }
    socket->disconnectFromHost();
}

}  // namespace testsupport
