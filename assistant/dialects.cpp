/*
 * Turns a conversation into the JSON of four model services, and their replies back into text and
 * tool calls. One round runs addQuestion, send and take, then addResults and another send when
 * take returned calls. The caller holds the history; send takes it by value and only take stores a
 * reply, so a failed request adds nothing to it. The dialects differ in where the system prompt
 * goes, how a result names its call and what a stored reply may hold.
 */
#include "assistant/dialects_p.h"

#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "ai/providers.h"
#include "assistant/assistant.h"
#include "assistant/assistant_tools.h"
#include "platform/errors.h"

namespace ai {

namespace {

using platform::Json;

// Parts of a model's reply may be any JSON value, so one that is not an object, such as a bare
// number, gives an empty text.
QString textOf(const Json &object, const char *key)
{
    return object.is_object() ? platform::textAt(object, key) : QString();
}

// The result refers into the object, or to the static empty list when the key is missing or holds
// another type, so callers can loop without a check. The object must outlive the reference; a
// temporary passed here would leave it dangling.
const Json &listAt(const Json &object, const char *key)
{
    static const Json none = Json::array();
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : none;
}

// The reference lives as long as in listAt. A missing key and an empty object look the same to the
// caller, who can test both with empty().
const Json &objectAt(const Json &object, const char *key)
{
    static const Json none = Json::object();
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found != object.end() && found->is_object() ? *found : none;
}

// Arguments sent as JSON text or as an object; anything else is no arguments.
Json argumentsOf(const Json &value)
{
    if (value.is_string()) {
        // The text {"row": 2} becomes an object with that key, while [2] or text cut off midway
        // becomes an empty object, so the call itself is not lost.
        const std::optional<Json> decoded = platform::parseJson(QByteArray::fromStdString(value.get<std::string>()));
        return decoded && decoded->is_object() ? *decoded : Json::object();
    }
    return value.is_object() ? value : Json::object();
}

// The message with only the keys a chat history holds. An empty list of tool
// calls is dropped: the providers refuse one.
Json chatMessage(const Json &message)
{
    // For example, a message with the role, the content "Hi", a null "refusal" and an empty
    // "tool_calls" is kept as the role and the content alone.
    Json kept = Json::object();
    for (const char *key : {"role", "content", "tool_calls"}) {
        const auto found = message.find(key);
        if (found == message.end())
            continue;
        if (std::string_view(key) == "tool_calls" && (!found->is_array() || found->empty()))
            continue;
        kept[key] = *found;
    }
    return kept;
}

QList<ToolCall> chatCalls(const Json &message)
{
    QList<ToolCall> calls;
    // Each entry gives one call, even one without a function or a name, so the results added later
    // match in number the calls that chatMessage left in the history.
    for (const Json &call : listAt(message, "tool_calls")) {
        const Json &function = objectAt(call, "function");
        const auto arguments = function.find("arguments");
        calls.append({textOf(call, "id"), textOf(function, "name"),
                      arguments == function.end() ? Json::object() : argumentsOf(*arguments)});
    }
    return calls;
}

// The reply kept in the history, and what it asks for.
ModelTurn chatTurn(Json &history, const Json &message)
{
    history.push_back(chatMessage(message));
    return {chatCalls(message), textOf(message, "content").trimmed(), std::nullopt};
}

// One tool message per call, naming it by its id (OpenAI) or by the tool (the local model).
void addToolMessages(Json &history, const QList<ToolCall> &calls, const std::vector<OutgoingText> &results, bool byId)
{
    // The two lists run in parallel: results[at] answers calls[at], so there must be at least as
    // many results as calls. Key and value switch together, giving "tool_call_id" with "call_7"
    // for OpenAI, or "tool_name" with "get_current_order" for the local model.
    for (qsizetype at = 0; at < calls.size(); ++at)
        history.push_back(
            {{"role", "tool"},
             {byId ? "tool_call_id" : "tool_name", platform::toUtf8(byId ? calls[at].id : calls[at].name)},
             {"content", platform::toUtf8(results[at].text())}});
}

void addChatQuestion(Json &history, const OutgoingText &question)
{
    // Here the system prompt is the first message of the history, so it goes in once, with the
    // first question. A history that the caller empties gets it again with the next question.
    if (history.empty())
        history.push_back({{"role", "system"}, {"content", platform::toUtf8(Assistant::systemPrompt())}});
    history.push_back({{"role", "user"}, {"content", platform::toUtf8(question.text())}});
}

// Claude: the tool list as it is, tool results in a user message.
class ClaudeDialect final : public Dialect {
public:
    explicit ClaudeDialect(DialectSetup setup) : m_setup(std::move(setup)) {}

    void addQuestion(Json &history, const OutgoingText &question) const override
    {
        history.push_back({{"role", "user"}, {"content", platform::toUtf8(question.text())}});
    }

    // The system prompt is not in the history but in a field of its own, so each request carries
    // it again. The callback for partial text is not used.
    QCoro::Task<Json> send(Json history, OnText) override
    {
        Json body = {{"model", platform::toUtf8(claudeModel)},
                     {"max_tokens", 16000},
                     {"system", platform::toUtf8(Assistant::systemPrompt())},
                     {"tools", AssistantTools::list()},
                     {"output_config", {{"effort", "medium"}}},
                     {"fallbacks", "default"},
                     {"messages", std::move(history)}};
        QCoro::Task<Json> posting = m_setup.transport->post(QStringLiteral("claude"), m_setup.key,
                                                            QStringLiteral("/v1/messages"), std::move(body));
        co_return co_await std::move(posting);
    }

    ModelTurn take(Json &history, const Json &response) const override
    {
        const Json &content = listAt(response, "content");
        const QString stop = textOf(response, "stop_reason");
        ModelTurn turn;
        QStringList texts;
        for (const Json &block : content) {
            const QString type = textOf(block, "type");
            if (type == u"tool_use") {
                const auto input = block.find("input");
                turn.calls.append({textOf(block, "id"), textOf(block, "name"),
                                   input != block.end() && input->is_object() ? *input : Json::object()});
            } else if (type == u"text") {
                texts.append(textOf(block, "text"));
            }
        }
        turn.text = texts.join(u'\n').trimmed();
        // The fixed answer also switches the tools off, so a refused reply that holds calls does
        // not run them.
        if (stop == u"refusal")
            turn.fixed = QStringLiteral("Ο βοηθός δεν μπορεί να απαντήσει σε αυτό.");
        // Calls run only when the model stopped in order to run them. A reply cut off at the token
        // limit has another stop reason, and its last call may be incomplete: of a text and one
        // tool_use, only the text is then stored, and calls comes back empty.
        const bool runsTools = !turn.fixed && stop == u"tool_use" && !turn.calls.isEmpty();
        Json kept = Json::array();
        for (const Json &block : content)
            // A call that will not run would stand without its result.
            if (runsTools || textOf(block, "type") != u"tool_use")
                kept.push_back(block);
        if (!kept.empty())
            history.push_back({{"role", "assistant"}, {"content", std::move(kept)}});
        if (!runsTools)
            turn.calls.clear();
        return turn;
    }

    // All results of a turn go into one user message, because Claude expects them together right
    // after the reply that made the calls. The id that take read from the block ties each result
    // to its call.
    void addResults(Json &history, const QList<ToolCall> &calls,
                    const std::vector<OutgoingText> &results) const override
    {
        Json content = Json::array();
        for (qsizetype at = 0; at < calls.size(); ++at)
            content.push_back({{"type", "tool_result"},
                               {"tool_use_id", platform::toUtf8(calls[at].id)},
                               {"content", platform::toUtf8(results[at].text())}});
        history.push_back({{"role", "user"}, {"content", std::move(content)}});
    }

private:
    DialectSetup m_setup;
};

// OpenAI and Gemini take the first model of the key's list when none is set.
class ListedModelDialect : public Dialect {
protected:
    explicit ListedModelDialect(DialectSetup setup) : m_setup(std::move(setup)) {}

    // The first request without a set model asks for the list and stores the choice in m_setup, so
    // later requests of this dialect reuse it. A failed or empty listing stores nothing, and the
    // next request asks again.
    QCoro::Task<QString> model()
    {
        if (m_setup.model.isEmpty()) {
            QCoro::Task<QStringList> listing = m_setup.transport->listModels(m_setup.provider, m_setup.key);
            const QStringList models = co_await std::move(listing);
            if (models.isEmpty())
                throw platform::AppError(QStringLiteral("Το κλειδί API δεν έχει πρόσβαση σε κάποιο μοντέλο AI."));
            m_setup.model = models.first();
        }
        // A copy: the promise moves from what it is given.
        co_return QString(m_setup.model);
    }

    QCoro::Task<Json> post(QString path, Json body)
    {
        QCoro::Task<Json> posting = m_setup.transport->post(m_setup.provider, m_setup.key, path, std::move(body));
        co_return co_await std::move(posting);
    }

private:
    DialectSetup m_setup;
};

class OpenAiDialect final : public ListedModelDialect {
public:
    explicit OpenAiDialect(DialectSetup setup) : ListedModelDialect(std::move(setup)) {}

    void addQuestion(Json &history, const OutgoingText &question) const override { addChatQuestion(history, question); }

    // The body needs the model's name, so it is built after the wait. post then reads m_setup, so
    // the dialect must outlive the task.
    QCoro::Task<Json> send(Json history, OnText) override
    {
        QCoro::Task<QString> choosing = model();
        const QString chosen = co_await std::move(choosing);
        Json body = {{"model", platform::toUtf8(chosen)},
                     {"messages", std::move(history)},
                     {"tools", AssistantTools::functions()}};
        QCoro::Task<Json> posting = post(QStringLiteral("/v1/chat/completions"), std::move(body));
        co_return co_await std::move(posting);
    }

    ModelTurn take(Json &history, const Json &response) const override
    {
        const Json &choices = listAt(response, "choices");
        // A copy, since one branch makes a temporary. The check below throws before chatTurn
        // touches the history, so a malformed reply leaves it as it was.
        const Json message = choices.empty() ? Json::object() : objectAt(choices[0], "message");
        if (message.empty())
            throw platform::AppError(QStringLiteral("Η απάντηση του AI δεν έχει την αναμενόμενη μορφή."));
        return chatTurn(history, message);
    }

    void addResults(Json &history, const QList<ToolCall> &calls,
                    const std::vector<OutgoingText> &results) const override
    {
        addToolMessages(history, calls, results, true);
    }
};

class GeminiDialect final : public ListedModelDialect {
public:
    explicit GeminiDialect(DialectSetup setup) : ListedModelDialect(std::move(setup)) {}

    void addQuestion(Json &history, const OutgoingText &question) const override
    {
        history.push_back({{"role", "user"}, {"parts", Json::array({{{"text", platform::toUtf8(question.text())}}})}});
    }

    QCoro::Task<Json> send(Json history, OnText) override
    {
        QCoro::Task<QString> choosing = model();
        const QString chosen = co_await std::move(choosing);
        const QString path = geminiGeneratePath(chosen);
        Json body = {
            {"systemInstruction", {{"parts", Json::array({{{"text", platform::toUtf8(Assistant::systemPrompt())}}})}}},
            {"contents", std::move(history)},
            {"tools", Json::array({{{"functionDeclarations", AssistantTools::geminiDeclarations()}}})}};
        QCoro::Task<Json> posting = post(path, std::move(body));
        co_return co_await std::move(posting);
    }

    ModelTurn take(Json &history, const Json &response) const override
    {
        const Json &candidates = listAt(response, "candidates");
        Json content = candidates.empty() ? Json::object() : objectAt(candidates[0], "content");
        // parts refers into content, so it must not be used once content has moved into the
        // history. The content is stored whole, including fields of the parts that are not read
        // here, and goes back to Gemini with the next request.
        const Json &parts = listAt(content, "parts");
        ModelTurn turn;
        for (const Json &part : parts) {
            const Json &call = objectAt(part, "functionCall");
            // The id stays empty, since addResults names the tool and keeps the order of the calls
            // instead.
            if (!call.empty())
                turn.calls.append({QString(), textOf(call, "name"), objectAt(call, "args")});
            // Texts are joined without a separator, so "Good " and "day" give "Good day". Trimming
            // waits until after the loop, or the space between them would be lost.
            turn.text += textOf(part, "text");
        }
        turn.text = turn.text.trimmed();
        // A reply without parts is refused when sent back.
        if (!parts.empty()) {
            content["role"] = "model";
            history.push_back(std::move(content));
        }
        return turn;
    }

    void addResults(Json &history, const QList<ToolCall> &calls,
                    const std::vector<OutgoingText> &results) const override
    {
        Json parts = Json::array();
        // Gemini takes the response as an object, so the text, which may itself be JSON, goes in
        // as one string under "result".
        for (qsizetype at = 0; at < calls.size(); ++at)
            parts.push_back({{"functionResponse",
                              {{"name", platform::toUtf8(calls[at].name)},
                               {"response", {{"result", platform::toUtf8(results[at].text())}}}}}});
        history.push_back({{"role", "user"}, {"parts", std::move(parts)}});
    }
};

class LocalDialect final : public Dialect {
public:
    explicit LocalDialect(DialectSetup setup) : m_setup(std::move(setup)) {}

    void addQuestion(Json &history, const OutgoingText &question) const override { addChatQuestion(history, question); }

    QCoro::Task<Json> send(Json history, OnText onPartial) override
    {
        // The think function is asked at each request, so a changed setting counts from the next
        // one; without a function the value is false.
        Json body = {{"model", platform::toUtf8(m_setup.model.isEmpty() ? assistantModel : m_setup.model)},
                     {"stream", false},
                     {"think", m_setup.think && m_setup.think()},
                     {"keep_alive", "30m"},
                     {"options", {{"temperature", 0.2}, {"num_ctx", 16384}}},
                     {"tools", AssistantTools::functions()},
                     {"messages", std::move(history)}};
        // Called without a check, so the callback must be set. It runs once before the request
        // starts and is then handed to the transport.
        onPartial(QString());
        QCoro::Task<Json> chatting = m_setup.transport->chat(std::move(body), onPartial);
        co_return co_await std::move(chatting);
    }

    ModelTurn take(Json &history, const Json &response) const override
    {
        return chatTurn(history, objectAt(response, "message"));
    }

    void addResults(Json &history, const QList<ToolCall> &calls,
                    const std::vector<OutgoingText> &results) const override
    {
        addToolMessages(history, calls, results, false);
    }

private:
    DialectSetup m_setup;
};

}  // namespace

std::unique_ptr<Dialect> makeDialect(DialectSetup setup)
{
    // The provider is compared before setup is moved. A name that matches none of the three ends
    // at Claude, so an unknown provider raises no error here.
    if (setup.provider == u"gemini")
        return std::make_unique<GeminiDialect>(std::move(setup));
    if (setup.provider == u"openai")
        return std::make_unique<OpenAiDialect>(std::move(setup));
    if (setup.provider == localProvider)
        return std::make_unique<LocalDialect>(std::move(setup));
    return std::make_unique<ClaudeDialect>(std::move(setup));
}

}  // namespace ai
