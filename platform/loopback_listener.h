#pragma once

#include "platform/transport_errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// One request that reached the listener: its request line, decoded.
struct LoopbackRequest {
    QByteArray method;
    // The path without its query, percent-decoding undone.
    QString path;
    // The query's pairs in their order, decoded as a form ("+" is a space).
    QList<std::pair<QString, QString>> query;

    bool hasQueryItem(QStringView name) const;
    // The first value of that name; empty when there is none.
    QString queryItem(QStringView name) const;
};

class LoopbackServer;

// A short-lived HTTP listener on 127.0.0.1 that waits for the one request a
// browser is sent back with (a sign-in's redirect), answers it and closes.
// Every other request gets 404 and the wait goes on.
class LoopbackListener {
public:
    LoopbackListener();
    // Closes, dropping any connection still open.
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    // Binds 127.0.0.1 on the port, or on a free one for 0. A port that cannot
    // be bound (another program holds it) throws TransportError.
    void listen(quint16 port = 0);
    quint16 port() const;

    // The wait gives up with a TimeoutError when this long passes without any
    // request; every request starts the time again. Takes effect at once.
    void setIdleLimit(std::chrono::milliseconds limit);
    void restartIdleTimer();

    // Waits for the first request that `expected` accepts, also one that
    // came before the call.
    QCoro::Task<LoopbackRequest> waitForRequest(std::function<bool(const LoopbackRequest &)> expected);

    // Answers the accepted request and stops listening.
    void answer(int status, const QByteArray &contentType, const QByteArray &body);

private:
    std::unique_ptr<LoopbackServer> m_server;
};

}  // namespace platform
