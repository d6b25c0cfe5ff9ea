#pragma once

#include "platform/http_client.h"
#include "platform/wakeup_p.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QPointer>
#include <QNetworkReply>
#include <QTimer>

#include <exception>
#include <optional>

class QNetworkAccessManager;

namespace platform {

// One request in flight: the reply, the timers of its limits and what has
// arrived so far. Its owner waits on wakeup() until the state it needs is there.
class HttpExchange {
public:
    // Checks the address and sends; throws TransportError for an address we refuse.
    HttpExchange(QNetworkAccessManager &manager, const HttpRequest &request);
    ~HttpExchange();
    HttpExchange(const HttpExchange &) = delete;
    HttpExchange &operator=(const HttpExchange &) = delete;

    bool headersArrived() const { return m_headersArrived; }
    bool finished() const { return m_finished; }
    // Rethrows the failure, if there was one.
    void throwIfFailed() const;

    int status() const { return m_status; }
    const HttpHeaders &headers() const { return m_headers; }
    std::optional<qint64> declaredLength() const { return m_declaredLength; }

    // Something has arrived that has not yet been taken.
    bool hasReceived() const { return !m_received.isEmpty(); }
    // What has arrived and not yet been taken, as one text.
    QByteArray takeReceived();
    Wakeup &wakeup() { return m_wakeup; }

private:
    void onHeaders();
    void takeHead();
    void onData();
    void onFinished();
    void onActivity();
    bool isCutShort() const;
    void stop(std::exception_ptr failure);

    QByteArray m_method;
    QPointer<QNetworkReply> m_reply;
    // The context of the reply's connections, cut when the exchange goes.
    QObject m_receiver;
    qint64 m_maxBodyBytes = 0;
    qint64 m_bodyBytes = 0;
    QTimer m_deadline;
    QTimer m_headersWithin;
    QTimer m_idle;
    bool m_headersArrived = false;
    bool m_finished = false;
    int m_status = 0;
    HttpHeaders m_headers;
    std::optional<qint64> m_declaredLength;
    // The pieces as they came: joined once, when taken, so that a large body
    // is never copied over and over as it grows.
    QByteArrayList m_received;
    std::exception_ptr m_failure;
    Wakeup m_wakeup;
};

}  // namespace platform
