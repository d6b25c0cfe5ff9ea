/*
 * Talks to the Ollama server over plain HTTP: its state, warming up a model, and chats, plain or
 * streamed. chat is the base: it sends, runs the starter and sends once more if the server could
 * not be reached, and leaves the reply to chatReply. chatStream first tries a stream, which
 * readStream joins into a reply of the same shape, and falls back to chat when the stream cannot
 * begin. missing combines status and start to tell which models are lacking. The starter is the
 * one member replaced after construction.
 */
#include "ai/local_ai.h"

#include "ai/providers.h"
#include "ai/reply_fields_p.h"
#include "platform/errors.h"
#include "platform/http_reply.h"

namespace ai {

namespace {

using platform::CloudAiError;

// Far beyond any real answer, streamed or not.
constexpr qint64 localReplyBytes = 16 * 1024 * 1024;

// Built and not thrown, as are the errors below, so that a caller can throw it or hand it to
// failureOf as the fallback.
CloudAiError notAnswering()
{
    return CloudAiError(QStringLiteral("Το τοπικό AI (Ollama) δεν απαντάει."));
}

CloudAiError tooSlow()
{
    return CloudAiError(QStringLiteral("Το τοπικό AI άργησε πολύ να απαντήσει."));
}

CloudAiError unreadable()
{
    return CloudAiError(QStringLiteral("Η απάντηση του τοπικού AI δεν διαβάζεται."));
}

CloudAiError cutShort()
{
    return CloudAiError(QStringLiteral("Η απάντηση του τοπικού AI διακόπηκε."));
}

// What a failed exchange with a server that was reached says; `otherwise`
// for a failure of no known kind.
CloudAiError failureOf(const platform::AppError &failure, const CloudAiError &otherwise)
{
    // The callers catch the common base type, so the kind is found here by casting. What matches
    // none of the three gets the caller's own message, which depends on the stage the exchange had
    // reached.
    if (dynamic_cast<const platform::TimeoutError *>(&failure))
        return tooSlow();
    if (dynamic_cast<const platform::OversizeError *>(&failure))
        return CloudAiError(QStringLiteral("Η απάντηση του τοπικού AI ήταν υπερβολικά μεγάλη και δεν διαβάστηκε."));
    if (dynamic_cast<const platform::CutShortError *>(&failure))
        return cutShort();
    return otherwise;
}

// Parses both the whole body of a plain reply and each line of a stream. A text that is JSON but
// no object counts as unreadable too.
QCoro::Task<platform::Json> objectOf(QByteArray text)
{
    std::optional<platform::Json> reply;
    try {
        QCoro::Task<std::optional<platform::Json>> parsing = platform::parseReply(std::move(text));
        reply = co_await std::move(parsing);
    } catch (const platform::OversizeError &failure) {
        throw failureOf(failure, unreadable());
    }
    if (!reply || !reply->is_object())
        throw unreadable();
    co_return std::move(*reply);
}

// The reply of a plain chat: the status decides.
QCoro::Task<platform::Json> chatReply(platform::HttpResponse response, platform::Json body)
{
    // The status alone could also mean an unknown path, so the body's text has to confirm it. The
    // model's name comes from the request, which is why chat passes its body along; for "qwen3:8b"
    // the message ends in "ollama pull qwen3:8b".
    if (response.status == 404 && response.body.contains("not found")) {
        const QString model = textMember(body, "model");
        throw CloudAiError(QStringLiteral("Λείπει το μοντέλο {0}. Κατεβάστε το: ollama pull {0}"), {model});
    }
    if (response.status >= 400)
        throw CloudAiError(QStringLiteral("Τοπικό AI: {0} {1}"),
                           {QString::number(response.status), platform::leadingText(response.body, 200)});
    QCoro::Task<platform::Json> reading = objectOf(std::move(response.body));
    co_return co_await std::move(reading);
}

}  // namespace

bool hasModel(const QStringList &installed, const QString &name)
{
    // Ollama lists a model pulled without a tag as ":latest", so "foo" is found as "foo:latest".
    // It is not found as "foo:7b", since another tag is another model.
    return installed.contains(name) || installed.contains(name + QStringLiteral(":latest"));
}

QString pickVisionModel(const QStringList &installed)
{
    // The order here is the preference. With neither installed the first is returned all the same,
    // and a chat with it can then fail with the message that names the model to pull.
    for (const QString &model : {visionModel, secondVisionModel})
        if (hasModel(installed, model))
            return model;
    return visionModel;
}

LocalAi::LocalAi(LocalServerLimits limits)
    : m_limits(std::move(limits))
    , m_client(std::make_unique<platform::HttpClient>())
{}

LocalAi::~LocalAi() = default;

QUrl LocalAi::urlOf(const QString &path) const
{
    QUrl url = m_limits.base;
    // Replaces any path the base has; only its scheme, host and port count.
    url.setPath(path);
    return url;
}

// Makes a fresh request on each call, because sending consumes it and chat may have to send twice.
platform::HttpRequest LocalAi::chatRequest(const platform::Json &body) const
{
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = urlOf(QStringLiteral("/api/chat"));
    request.headers = {{"content-type", "application/json"}};
    request.body = platform::encodeJson(body);
    // The server's default address is plain http, which a request has to allow explicitly.
    request.allowPlainHttp = true;
    // The limit for a plain chat; chatStream overwrites it with its own.
    request.limits.deadline = m_limits.chat;
    request.limits.maxBodyBytes = localReplyBytes;
    return request;
}

QCoro::Task<LocalStatus> LocalAi::status()
{
    platform::HttpRequest request;
    request.url = urlOf(QStringLiteral("/api/tags"));
    request.allowPlainHttp = true;
    request.limits.deadline = m_limits.status;
    request.limits.maxBodyBytes = localReplyBytes;
    try {
        QCoro::Task<platform::HttpResponse> asking = m_client->send(std::move(request));
        platform::HttpResponse response = co_await std::move(asking);
        QCoro::Task<std::optional<platform::Json>> parsing = platform::parseReply(std::move(response.body));
        const std::optional<platform::Json> reply = co_await std::move(parsing);
        // Only the body was moved into the parser, so the status can still be read. A server that
        // refuses or sends no object counts as not running.
        if (response.status >= 400 || !reply || !reply->is_object())
            co_return LocalStatus{};
        // A server without any models is still running; its list is just empty.
        LocalStatus status{true, {}};
        for (const platform::Json &model : listMember(*reply, "models"))
            status.models.append(textMember(model, "name"));
        co_return status;
    } catch (const platform::AppError &) {
        co_return LocalStatus{};
    }
}

QCoro::Task<> LocalAi::warmUp(QString model)
{
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = urlOf(QStringLiteral("/api/generate"));
    request.headers = {{"content-type", "application/json"}};
    // Without a prompt Ollama only loads the model, and "keep_alive" holds it in memory for 30
    // minutes after that.
    request.body = platform::encodeJson({{"model", platform::toUtf8(model)}, {"keep_alive", "30m"}});
    request.allowPlainHttp = true;
    request.limits.deadline = m_limits.warmUp;
    try {
        QCoro::Task<platform::HttpResponse> sending = m_client->send(std::move(request));
        // The reply and its status are ignored: if loading failed, the first real chat reports it.
        co_await std::move(sending);
    } catch (const platform::AppError &) {}
}

QCoro::Task<bool> LocalAi::start()
{
    // Calling an empty std::function would throw, so a missing starter is answered first.
    if (!m_starter)
        co_return false;
    // A copy: the slot may be set anew while the start runs.
    const Starter starter = m_starter;
    try {
        QCoro::Task<bool> starting = starter();
        co_return co_await std::move(starting);
    } catch (...) {
        co_return false;
    }
}

// The body is sent as given. Ollama streams by default, so it must hold "stream": false, or the
// reply would be many lines and not the single object chatReply expects.
QCoro::Task<platform::Json> LocalAi::chat(platform::Json body)
{
    platform::HttpResponse response;
    // A co_await is not allowed inside a catch handler, so the handler for an unreachable server
    // does nothing and this flag carries the result to the retry below.
    bool reached = false;
    try {
        // Encoded from the body, which is kept whole for the second sending and for chatReply.
        QCoro::Task<platform::HttpResponse> sending = m_client->send(chatRequest(body));
        response = co_await std::move(sending);
        reached = true;
    } catch (const platform::UnreachableError &) {
    } catch (const platform::AppError &failure) {
        throw failureOf(failure, notAnswering());
    }
    if (!reached) {
        // Reached only when no connection came about. After any other failure the server may
        // already be working on the request.
        QCoro::Task<bool> starting = start();
        const bool started = co_await std::move(starting);
        if (!started)
            throw CloudAiError(
                QStringLiteral("Το τοπικό AI (Ollama) δεν τρέχει. Ανοίξτε το Ollama ή εγκαταστήστε το από {0}."),
                {ollamaSite});
        // The last attempt: being unreachable has no handler of its own here and ends as "not
        // answering".
        try {
            QCoro::Task<platform::HttpResponse> again = m_client->send(chatRequest(body));
            response = co_await std::move(again);
        } catch (const platform::AppError &failure) {
            throw failureOf(failure, notAnswering());
        }
    }
    QCoro::Task<platform::Json> reading = chatReply(std::move(response), std::move(body));
    co_return co_await std::move(reading);
}

QCoro::Task<platform::Json> LocalAi::chatStream(platform::Json body, OnText onText)
{
    // The stream works on a copy, so the body remains for the fallback.
    platform::Json streamed = body;
    streamed["stream"] = true;
    platform::HttpRequest request = chatRequest(streamed);
    request.limits.deadline = m_limits.streamWhole;
    request.limits.headersWithin = m_limits.streamStart;
    request.limits.idle = m_limits.streamPause;
    std::optional<platform::HttpStream> stream;
    try {
        QCoro::Task<platform::HttpStream> opening = m_client->open(std::move(request));
        platform::HttpStream opened = co_await std::move(opening);
        // A refusing status leaves the stream empty. chat then asks again and gets the full reply,
        // from which chatReply makes the proper message, such as the one for a missing model.
        if (opened.status() < 400)
            stream.emplace(std::move(opened));
    } catch (const platform::UnreachableError &) {
    } catch (const platform::TimeoutError &) {
    } catch (const platform::AppError &failure) {
        // The server took the request: sent again, it would answer twice.
        throw failureOf(failure, notAnswering());
    }
    if (!stream) {
        // Stated outright, because leaving it out would mean streaming. onText is not called on
        // this path; the text comes only with the returned reply.
        body["stream"] = false;
        QCoro::Task<platform::Json> plain = chat(std::move(body));
        co_return co_await std::move(plain);
    }
    QCoro::Task<platform::Json> reading = readStream(std::move(*stream), std::move(onText));
    co_return co_await std::move(reading);
}

// Once the stream has begun there is no way back to chat: a failure here is thrown, as part of the
// answer may already have been passed to onText.
QCoro::Task<platform::Json> LocalAi::readStream(platform::HttpStream stream, OnText onText)
{
    QString answer;
    platform::Json toolCalls = platform::Json::array();
    bool done = false;
    for (;;) {
        std::optional<QByteArray> line;
        try {
            QCoro::Task<std::optional<QByteArray>> next = stream.nextLine();
            line = co_await std::move(next);
        } catch (const platform::AppError &failure) {
            throw failureOf(failure, cutShort());
        }
        // The end of the stream, which is a good end only if a "done" piece came before it.
        if (!line) {
            // The server ends every answer with a "done" piece: without it the answer was cut off.
            if (!done)
                throw cutShort();
            break;
        }
        // A blank line holds no JSON, and objectOf would reject it as unreadable.
        if (line->trimmed().isEmpty())
            continue;
        QCoro::Task<platform::Json> parsing = objectOf(std::move(*line));
        const platform::Json piece = co_await std::move(parsing);
        // The server reports a failure inside the stream, after a good status.
        if (piece.contains("error"))
            throw CloudAiError(QStringLiteral("Τοπικό AI: {0}"), {textMember(piece, "error")});
        // Refers into the piece, so it must not be used beyond this round of the loop.
        const platform::Json &message = objectMember(piece, "message");
        const QString content = textMember(message, "content");
        if (!content.isEmpty()) {
            // Pieces "Hel" and "lo" call onText with "Hel" and then "Hello". A piece without text,
            // such as one with only tool calls, calls nothing.
            answer += content;
            if (onText)
                onText(answer);
        }
        // Tool calls may be spread over several pieces and are gathered in the order they arrive.
        for (const platform::Json &call : listMember(message, "tool_calls"))
            toolCalls.push_back(call);
        const auto finished = piece.find("done");
        // Once set it stays set, and reading goes on to the end of the stream instead of stopping
        // here.
        done = done || (finished != piece.end() && *finished == true);
    }
    platform::Json reply = {{"role", "assistant"}, {"content", platform::toUtf8(answer)}};
    // Added only when there are calls, so a plain answer has no empty list in it.
    if (!toolCalls.empty())
        reply["tool_calls"] = std::move(toolCalls);
    platform::Json whole = {{"message", std::move(reply)}};
    co_return whole;
}

QCoro::Task<QStringList> LocalAi::missing()
{
    QCoro::Task<LocalStatus> asking = status();
    LocalStatus found = co_await std::move(asking);
    // One start and one second look; the list of models must come from that second status, since
    // the first one is empty.
    if (!found.running) {
        QCoro::Task<bool> starting = start();
        const bool started = co_await std::move(starting);
        if (started) {
            QCoro::Task<LocalStatus> again = status();
            found = co_await std::move(again);
        }
    }
    if (!found.running)
        throw CloudAiError(QStringLiteral("Το τοπικό AI (Ollama) δεν τρέχει ή δεν είναι εγκατεστημένο ({0})."),
                           {ollamaSite});
    QStringList toPull;
    // Either vision model will do, and only the preferred one is proposed. With just
    // "qwen3-vl:8b-instruct" installed, the result is "qwen3:8b" alone.
    if (!hasModel(found.models, visionModel) && !hasModel(found.models, secondVisionModel))
        toPull.append(visionModel);
    if (!hasModel(found.models, assistantModel))
        toPull.append(assistantModel);
    co_return toPull;
}

}  // namespace ai
