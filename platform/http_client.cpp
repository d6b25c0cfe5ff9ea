#include "platform/http_client.h"

#include "platform/http_exchange_p.h"

#include <QNetworkAccessManager>

namespace platform {

HttpClient::HttpClient() : m_manager(std::make_unique<QNetworkAccessManager>())
{}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    HttpExchange exchange(*m_manager, request);
    while (!exchange.finished())
        co_await exchange.wakeup().changed();
    exchange.throwIfFailed();
    HttpResponse response;
    response.status = exchange.status();
    response.headers = exchange.headers();
    response.body = exchange.takeReceived();
    co_return response;
}

QCoro::Task<HttpStream> HttpClient::open(HttpRequest request)
{
    auto exchange = std::make_unique<HttpExchange>(*m_manager, request);
    while (!exchange->headersArrived() && !exchange->finished())
        co_await exchange->wakeup().changed();
    // Once the head has come, the answer has begun: what befell it afterwards
    // (often in the same turn of the event loop) shows when the body is read.
    if (!exchange->headersArrived())
        exchange->throwIfFailed();
    co_return HttpStream(std::move(exchange));
}

HttpStream::HttpStream(std::unique_ptr<HttpExchange> exchange) : m_exchange(std::move(exchange))
{}

HttpStream::HttpStream(HttpStream &&) noexcept = default;

HttpStream &HttpStream::operator=(HttpStream &&) noexcept = default;

HttpStream::~HttpStream() = default;

int HttpStream::status() const
{
    return m_exchange->status();
}

QByteArray HttpStream::header(QByteArrayView name) const
{
    return headerValue(m_exchange->headers(), name);
}

std::optional<qint64> HttpStream::declaredLength() const
{
    return m_exchange->declaredLength();
}

QCoro::Task<std::optional<QByteArray>> HttpStream::nextChunk()
{
    HttpExchange &exchange = *m_exchange;
    while (!exchange.hasReceived() && !exchange.finished())
        co_await exchange.wakeup().changed();
    if (exchange.hasReceived())
        co_return exchange.takeReceived();
    exchange.throwIfFailed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> HttpStream::nextLine()
{
    for (;;) {
        const qsizetype end = m_lines.indexOf('\n', m_searchFrom);
        if (end >= 0) {
            QByteArray line = m_lines.mid(m_lineStart, end - m_lineStart);
            m_lineStart = m_searchFrom = end + 1;
            co_return line;
        }
        // Lines already handed out go only when more must be read, so that a
        // long burst of short lines is not shifted once per line.
        m_lines.remove(0, m_lineStart);
        m_lineStart = 0;
        m_searchFrom = m_lines.size();
        auto reading = nextChunk();
        std::optional<QByteArray> more = co_await std::move(reading);
        if (!more)
            co_return std::nullopt;
        m_lines += *more;
    }
}

}  // namespace platform
