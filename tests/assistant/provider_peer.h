#pragma once

#include "platform/json.h"
#include "tests/support/http_peer.h"

#include <QString>

#include <chrono>

// The four providers on one loopback peer that checks each request the way the
// providers do and refuses with 400 what they refuse: a tool call whose result
// does not follow, a result without its call, an empty message, and for Gemini
// the key "additionalProperties" anywhere. Requests it takes are answered from
// the peer's queue.
class ProviderPeer {
public:
    ProviderPeer();

    testsupport::HttpPeer &http() { return m_peer; }
    void enqueue(testsupport::PeerAnswer answer) { m_peer.enqueue(std::move(answer)); }
    void enqueue(const platform::Json &reply);
    // The requests sent, and how many of them were refused.
    const QList<testsupport::RecordedRequest> &requests() const { return m_peer.requests(); }
    platform::Json body(qsizetype at) const;
    int refused() const { return m_refused; }
    // Why the last refused request was refused.
    const QString &lastRefusal() const { return m_lastRefusal; }

    // What each provider answers.
    static platform::Json claudeReply(const platform::Json &content, const char *stop = "end_turn");
    static platform::Json claudeToolUse(const char *id, const char *name, const platform::Json &input);
    static platform::Json openAiReply(const platform::Json &message);
    static platform::Json geminiReply(const platform::Json &parts);
    // A streamed local answer after the delay: the texts one line each, then
    // the last line with the tool calls, if any.
    static testsupport::PeerAnswer localStream(const QStringList &texts,
                                               const platform::Json &toolCalls = platform::Json(),
                                               std::chrono::milliseconds delay = std::chrono::milliseconds(0));

private:
    std::optional<QString> problemOf(const testsupport::RecordedRequest &request) const;

    testsupport::HttpPeer m_peer;
    int m_refused = 0;
    QString m_lastRefusal;
};
