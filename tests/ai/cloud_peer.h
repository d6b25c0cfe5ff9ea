/*
 * Lets tests stand one loopback HTTP peer in for the cloud AI providers, with helpers that build
 * its JSON replies, read back the bodies it recorded and find a local port where connections fail.
 */
#pragma once

#include "ai/cloud_ai.h"
#include "platform/json.h"
#include "tests/support/http_peer.h"

#include <QTcpServer>

// The cloud providers played by one loopback peer.
inline ai::CloudHosts hostsAt(const testsupport::HttpPeer &peer,
                              std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const QUrl base = peer.url(QString());
    return {base, base, base, limit};
}

inline testsupport::PeerAnswer jsonReply(const platform::Json &body, int status = 200)
{
    return testsupport::PeerAnswer::reply(status, platform::encodeJson(body), {{"Content-Type", "application/json"}});
}

inline platform::Json bodyOf(const testsupport::RecordedRequest &request)
{
    // A body that is not JSON becomes null, so a comparison fails instead of throwing.
    return platform::parseJson(request.body).value_or(platform::Json());
}

// A port where nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the probe closes on return.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline QUrl loopback(quint16 port)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}
