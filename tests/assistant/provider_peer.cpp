/*
 * Checks each provider request for properly paired tool calls before a queued reply may answer it.
 * The constructor installs a responder on the HTTP peer, which passes the request to problemOf;
 * that parses the body and picks a checker by path. A checker returns a reason, which becomes a
 * counted 400, or nullopt, which leaves the answer to the queue. The static builders below make
 * reply bodies and a streamed answer for tests to enqueue.
 */
#include "tests/assistant/provider_peer.h"

#include <QSet>

#include <chrono>

using platform::Json;
using testsupport::PeerAnswer;

namespace {

// A value of another type gives a null QString instead of the exception that get would throw.
QString text(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Searches depth first through objects and arrays alike, so a key deep inside a nested tool schema
// is found. Presence is enough: a key whose value is null counts too.
bool holdsKey(const Json &value, const char *key)
{
    if (value.is_object() && value.contains(key))
        return true;
    if (value.is_structured())
        for (const Json &member : value)
            if (holdsKey(member, key))
                return true;
    return false;
}

// Keeps the tool_use ids of the previous message in open and demands that the next message answers
// exactly that set. With a and b open, a message that answers only a is refused.
std::optional<QString> claudeProblem(const Json &messages)
{
    QSet<QString> open;
    for (const Json &message : messages) {
        const Json &content = message["content"];
        if ((content.is_string() && content.get<std::string>().empty()) || (content.is_array() && content.empty()))
            return QStringLiteral("empty content");
        QSet<QString> answered;
        if (content.is_array())
            for (const Json &block : content)
                if (block["type"] == "tool_result")
                    answered.insert(text(block["tool_use_id"]));
        if (answered != open && !(answered.isEmpty() && open.isEmpty()))
            return open.isEmpty() ? QStringLiteral("tool_result without tool_use")
                                  : QStringLiteral("tool_use without tool_result");
        // Cleared before this message's own calls are read, so a result counts only in the message
        // right after its call.
        open.clear();
        if (message["role"] == "assistant" && content.is_array())
            for (const Json &block : content)
                if (block["type"] == "tool_use")
                    open.insert(text(block["id"]));
    }
    // A conversation may not end on a call that nothing has answered.
    if (!open.isEmpty())
        return QStringLiteral("tool_use without tool_result");
    return std::nullopt;
}

// Here each result is a message of its own, so open shrinks one entry at a time and must be empty
// before another role speaks. It is a list, not a set, because calls keyed by name can repeat: two
// calls of one tool need two results.
std::optional<QString> chatProblem(const Json &messages, const char *idKey)
{
    QList<QString> open;
    for (const Json &message : messages) {
        if (message["role"] == "tool") {
            if (open.isEmpty())
                return QStringLiteral("tool message without a preceding call");
            // A key that matches no open call removes nothing, so that call still counts as
            // unanswered.
            open.removeOne(text(message[idKey]));
            continue;
        }
        if (!open.isEmpty())
            return QStringLiteral("tool call without its result");
        if (message.contains("tool_calls")) {
            if (!message["tool_calls"].is_array() || message["tool_calls"].empty())
                return QStringLiteral("empty tool_calls");
            // The string_view makes this a comparison of characters; two plain char pointers would
            // compare addresses.
            for (const Json &call : message["tool_calls"])
                open.append(idKey == std::string_view("tool_call_id") ? text(call["id"])
                                                                      : text(call["function"]["name"]));
        }
    }
    if (!open.isEmpty())
        return QStringLiteral("tool call without its result");
    return std::nullopt;
}

// Pairs calls and responses by number alone: after a model turn with two functionCall parts, the
// next content must hold exactly two functionResponse parts.
std::optional<QString> geminiProblem(const Json &body)
{
    if (holdsKey(body, "additionalProperties"))
        return QStringLiteral("Unknown name \"additionalProperties\"");
    int open = 0;
    for (const Json &content : body["contents"]) {
        if (!content["parts"].is_array() || content["parts"].empty())
            return QStringLiteral("empty parts");
        int calls = 0;
        int responses = 0;
        for (const Json &part : content["parts"]) {
            calls += part.contains("functionCall") ? 1 : 0;
            responses += part.contains("functionResponse") ? 1 : 0;
        }
        if (responses != open)
            return open == 0 ? QStringLiteral("function response without a call")
                             : QStringLiteral("function call without its response");
        open = content["role"] == "model" ? calls : 0;
    }
    if (open)
        return QStringLiteral("function call without its response");
    return std::nullopt;
}

}  // namespace

ProviderPeer::ProviderPeer()
{
    // The lambda keeps this, so the object must stay at its address while the peer can call it.
    m_peer.setResponder([this](const testsupport::RecordedRequest &request) -> std::optional<PeerAnswer> {
        // Loading the local model ahead takes no part in a conversation.
        if (request.path == u"/api/generate")
            return PeerAnswer::reply(200, "{}");
        const std::optional<QString> problem = problemOf(request);
        if (!problem)
            return std::nullopt;
        ++m_refused;
        m_lastRefusal = *problem;
        return PeerAnswer::reply(400, platform::encodeJson({{"error", {{"message", platform::toUtf8(*problem)}}}}),
                                 {{"Content-Type", "application/json"}});
    });
}

std::optional<QString> ProviderPeer::problemOf(const testsupport::RecordedRequest &request) const
{
    if (request.method != "POST")
        return std::nullopt;
    const std::optional<Json> parsed = platform::parseJson(request.body);
    if (!parsed || !parsed->is_object())
        return QStringLiteral("body is no JSON object");
    const Json &body = *parsed;
    if (request.path == u"/v1/messages")
        return claudeProblem(body["messages"]);
    if (request.path == u"/v1/chat/completions")
        return chatProblem(body["messages"], "tool_call_id");
    if (request.path == u"/api/chat")
        return chatProblem(body["messages"], "tool_name");
    // Only the prefix is compared, because the rest of the path varies with the model.
    if (request.path.startsWith(u"/v1beta/models/"))
        return geminiProblem(body);
    return QStringLiteral("unknown path");
}

void ProviderPeer::enqueue(const Json &reply)
{
    m_peer.enqueue(PeerAnswer::reply(200, platform::encodeJson(reply), {{"Content-Type", "application/json"}}));
}

// The index must be within requests(). A body that does not parse gives a null Json.
Json ProviderPeer::body(qsizetype at) const
{
    return platform::parseJson(requests().at(at).body).value_or(Json());
}

Json ProviderPeer::claudeReply(const Json &content, const char *stop)
{
    return {{"content", content}, {"stop_reason", stop}};
}

Json ProviderPeer::claudeToolUse(const char *id, const char *name, const Json &input)
{
    return {{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}};
}

Json ProviderPeer::openAiReply(const Json &message)
{
    // Json::array keeps the single choice inside an array.
    return {{"choices", Json::array({{{"index", 0}, {"message", message}}})}};
}

Json ProviderPeer::geminiReply(const Json &parts)
{
    return {{"candidates", Json::array({{{"content", {{"role", "model"}, {"parts", parts}}}}})}};
}

// Builds newline-delimited JSON: one chunk per text, each followed by a 50 ms pause, so three
// texts take at least 150 ms on top of the delay.
PeerAnswer ProviderPeer::localStream(const QStringList &texts, const Json &toolCalls, std::chrono::milliseconds delay)
{
    using namespace std::chrono_literals;
    PeerAnswer answer;
    // Waiting before the head holds back even the status line, not just the first text.
    answer.wait(delay);
    answer.head(200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    for (const QString &piece : texts)
        answer
            .chunk(platform::encodeJson({{"message", {{"role", "assistant"}, {"content", platform::toUtf8(piece)}}}})
                   + '\n')
            .wait(50ms);
    Json last = {{"message", {{"role", "assistant"}, {"content", ""}}}, {"done", true}};
    // A null value leaves the key out altogether instead of sending it as null.
    if (!toolCalls.is_null())
        last["message"]["tool_calls"] = toolCalls;
    answer.chunk(platform::encodeJson(last) + '\n').lastChunk();
    return answer;
}
