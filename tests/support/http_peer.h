#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace testsupport {

using PeerHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as the peer received it.
struct RecordedRequest {
    QByteArray method;
    // The path and query as sent, still percent-encoded.
    QByteArray target;
    QString path;
    QUrlQuery query;
    PeerHeaders headers;
    QByteArray body;

    // The value of the first header of that name (any case).
    QByteArray header(const QByteArray &name) const;
};

// What the peer does with one request, step by step: bytes to send, pauses,
// and how the connection ends (closed after the last step unless it stalls or
// drops).
class PeerAnswer {
public:
    // A whole answer with its length.
    static PeerAnswer reply(int status, const QByteArray &body = {}, const PeerHeaders &headers = {});

    // The status line and the headers, with "Connection: close"; no framing of
    // the body is added.
    PeerAnswer &head(int status, const PeerHeaders &headers = {});
    PeerAnswer &send(const QByteArray &bytes);
    // One piece of a chunked body; lastChunk() ends it.
    PeerAnswer &chunk(const QByteArray &bytes);
    PeerAnswer &lastChunk();
    // The bytes framed as one piece of a chunked body.
    static QByteArray framedChunk(const QByteArray &bytes);
    // Sends the bytes again and again until the client hangs up: as fast as
    // it reads, or one every `pause` (a drip). Nothing follows it.
    PeerAnswer &repeat(const QByteArray &bytes, std::chrono::milliseconds pause = {});
    PeerAnswer &wait(std::chrono::milliseconds pause);
    // Keeps the connection open and sends nothing more.
    PeerAnswer &stall();
    // Cuts the connection at once.
    PeerAnswer &drop();

private:
    friend class HttpPeer;
    struct Stall {};
    struct Drop {};
    struct Repeat {
        QByteArray bytes;
        std::chrono::milliseconds pause;
    };
    using Step = std::variant<QByteArray, std::chrono::milliseconds, Stall, Drop, Repeat>;
    QList<Step> m_steps;
};

// A scriptable HTTP/1.1 server on 127.0.0.1 and a free port, for tests of
// clients. Answers requests in order with the queued answers, 404 when none is
// left, and records every request.
class HttpPeer {
public:
    // On the given port (a server that comes up where one was down), else a free one.
    explicit HttpPeer(quint16 port = 0);

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by the path (and query).
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void enqueue(PeerAnswer answer);
    // Answers a request before the queue is asked; none leaves it to the queue.
    // A peer that checks requests the way a service does refuses here.
    using Responder = std::function<std::optional<PeerAnswer>(const RecordedRequest &)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    const QList<RecordedRequest> &requests() const { return m_requests; }

private:
    void readFrom(QTcpSocket *socket);
    void play(QTcpSocket *socket, PeerAnswer answer, qsizetype from);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    std::deque<PeerAnswer> m_answers;
    Responder m_responder;
    QList<RecordedRequest> m_requests;
};

}  // namespace testsupport
