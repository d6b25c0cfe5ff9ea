#pragma once

#include "platform/transport_errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace platform {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// The value of the first header of that name (any case); empty when there is none.
QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name);

// Time and size limits of one request. A limit that is not set does not apply.
struct HttpLimits {
    // The whole exchange, from sending to the last byte of the answer. A timer
    // that aborts: unlike Qt's transfer time-out it also ends an answer that
    // keeps trickling in.
    std::optional<std::chrono::milliseconds> deadline;
    // Until the status and headers of the answer have arrived.
    std::optional<std::chrono::milliseconds> headersWithin;
    // The longest pause without any byte sent or received.
    std::optional<std::chrono::milliseconds> idle;
    // The answer's body, declared or received, beyond which the transfer stops.
    qint64 maxBodyBytes = 64 * 1024 * 1024;
};

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    HttpLimits limits;
    // Plain http is refused except to this computer (the local AI server, the
    // tests' peers); only a server the user names on the company network, such
    // as the ERP's, may be reached without TLS.
    bool allowPlainHttp = false;
    // Qt sends a request again when its connection closes before any answer.
    // A request that must reach the server at most once (an order) fails
    // instead, as a TransportError.
    bool sendOnce = false;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
};

class HttpExchange;

// An answer whose body is read while it arrives. Destroying it stops the
// transfer and closes its connection; its client must outlive it.
class HttpStream {
public:
    explicit HttpStream(std::unique_ptr<HttpExchange> exchange);
    HttpStream(HttpStream &&) noexcept;
    HttpStream &operator=(HttpStream &&) noexcept;
    ~HttpStream();

    int status() const;
    QByteArray header(QByteArrayView name) const;
    // The length the answer states, when it states one.
    std::optional<qint64> declaredLength() const;

    // The bytes received since the last call; none once the body has ended.
    QCoro::Task<std::optional<QByteArray>> nextChunk();
    // The next line without its "\n"; none once the body has ended. A last
    // piece without a line end is no line and is dropped.
    QCoro::Task<std::optional<QByteArray>> nextLine();

private:
    std::unique_ptr<HttpExchange> m_exchange;
    // Received text not yet handed out as lines.
    QByteArray m_lines;
    qsizetype m_lineStart = 0;
    qsizetype m_searchFrom = 0;
};

// The one way the program speaks HTTP. Every failure is one of our own Greek
// messages: a TimeoutError when a limit ran out, else a TransportError. Neither
// the address, the headers nor a body ever reach an error text or a log.
// Redirects are followed only to the same scheme, host and port.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Sends the request and waits for the whole answer. Any HTTP status is an answer.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    // Sends the request and waits for the status and headers; the body follows through the stream.
    QCoro::Task<HttpStream> open(HttpRequest request);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

}  // namespace platform
