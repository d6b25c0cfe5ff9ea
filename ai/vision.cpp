/*
 * Sends an order's photo or PDF to a model and turns the answer into a reading. For each cloud
 * service one function builds the request body and another pulls the text out of the reply;
 * transcribe() picks the pair by provider. The local path sends one chat per page image and merges
 * the results. Both paths share the same prompt and end in parseTranscript(), so the services
 * differ in JSON layout and not in how their text is understood.
 */
#include "ai/vision.h"

#include "ai/cloud_ai.h"
#include "ai/local_ai.h"
#include "ai/providers.h"
#include "ai/reply_fields_p.h"
#include "ai/transcript.h"

namespace ai {

namespace {

using platform::Json;

std::string utf8(const QString &text)
{
    return platform::toUtf8(text);
}

// Builds the error without throwing it; the answer readers throw it where they recognise a
// refusal.
CloudAiError refused()
{
    return CloudAiError(QStringLiteral("Η υπηρεσία αρνήθηκε να διαβάσει αυτή την εικόνα."));
}

// The block type and the media type must agree with the bytes: anything that is not a PDF is
// declared a JPEG.
Json claudeBody(const std::string &data, bool isPdf)
{
    const Json file = {
        {"type", isPdf ? "document" : "image"},
        {"source", {{"type", "base64"}, {"media_type", isPdf ? "application/pdf" : "image/jpeg"}, {"data", data}}}};
    // Json::array is spelled out for the lists because a brace list made up of pairs that start
    // with a string would become an object.
    return {{"model", utf8(claudeModel)},
            {"max_tokens", 16000},
            {"system", utf8(readingPrompt())},
            {"output_config", {{"effort", "medium"}}},
            {"fallbacks", "default"},
            {"messages",
             Json::array({{{"role", "user"},
                           {"content", Json::array({file, {{"type", "text"}, {"text", utf8(readingRequest)}}})}}})}};
}

QString claudeAnswer(const Json &reply)
{
    // The stop reason is checked before the content, so text that came along with a refusal is
    // never parsed as an order.
    if (textMember(reply, "stop_reason") == u"refusal")
        throw refused();
    QStringList texts;
    for (const Json &block : listMember(reply, "content"))
        if (textMember(block, "type") == u"text")
            texts.append(textMember(block, "text"));
    // Blocks of other types were skipped above. The line break keeps the last item of one block
    // apart from the first item of the next, as the parser works line by line.
    return texts.join(u'\n');
}

Json geminiBody(const std::string &data, bool isPdf)
{
    const Json file = {{"inline_data", {{"mime_type", isPdf ? "application/pdf" : "image/jpeg"}, {"data", data}}}};
    return {{"systemInstruction", {{"parts", Json::array({{{"text", utf8(readingPrompt())}}})}}},
            {"contents",
             Json::array({{{"role", "user"}, {"parts", Json::array({file, {{"text", utf8(readingRequest)}}})}}})}};
}

QString geminiAnswer(const Json &reply)
{
    const Json &candidates = listMember(reply, "candidates");
    // A blocked request comes back without candidates: no answer, not an empty one.
    if (candidates.empty())
        throw refused();
    QString answer;
    // Parts of the first candidate are joined with nothing between them, so a line split over two
    // parts becomes whole again. A candidate without content or parts gives an empty answer.
    for (const Json &part : listMember(objectMember(candidates.front(), "content"), "parts"))
        answer += textMember(part, "text");
    return answer;
}

Json openAiBody(const QString &model, const std::string &data, bool isPdf)
{
    // Both forms carry the bytes inside a data URL, whose prefix has to name the same type as the
    // block around it.
    const Json file =
        isPdf ? Json{{"type", "file"},
                     {"file", {{"filename", "order.pdf"}, {"file_data", "data:application/pdf;base64," + data}}}}
              : Json{{"type", "image_url"}, {"image_url", {{"url", "data:image/jpeg;base64," + data}}}};
    return {{"model", utf8(model)},
            {"messages",
             Json::array({{{"role", "system"}, {"content", utf8(readingPrompt())}},
                          {{"role", "user"},
                           {"content", Json::array({{{"type", "text"}, {"text", utf8(readingRequest)}}, file})}}})}};
}

QString openAiAnswer(const Json &reply)
{
    const Json &choices = listMember(reply, "choices");
    // No choices gives an empty text and so an empty reading, where geminiAnswer() throws for a
    // reply without candidates.
    return choices.empty() ? QString() : textMember(objectMember(choices.front(), "message"), "content");
}

Json localBody(const QString &model, const QString &hints, const QByteArray &page)
{
    Json body = {{"model", utf8(model)}, {"stream", false}};
    // The member is left out altogether for other models, not sent as true.
    if (model.startsWith(QStringLiteral("qwen3")))
        body["think"] = false;
    // Keeps the model loaded between the page requests of one order, so that a later page need not
    // wait for it to load again.
    body["keep_alive"] = "30m";
    // Temperature 0 makes the model take its likeliest reading instead of sampling. The context
    // window has to hold the prompt, the hints, the image and the answer together, so longer hints
    // use up the same room.
    body["options"] = {{"temperature", 0}, {"num_ctx", 8192}};
    // The hints extend the system message. The image is bare base64 here, without the data URL
    // prefix that openAiBody() adds.
    body["messages"] = Json::array({{{"role", "system"}, {"content", utf8(readingPrompt() + hints)}},
                                    {{"role", "user"},
                                     {"content", utf8(readingRequest)},
                                     {"images", Json::array({page.toBase64().toStdString()})}}});
    return body;
}

}  // namespace

// The file and the texts are taken by value, so they live in the coroutine while it is suspended.
// The cloud client is held by reference and must outlive the task.
QCoro::Task<mail::AiReading> transcribe(CloudAi &cloud, QString provider, QString key, QString model, QByteArray bytes,
                                        bool isPdf)
{
    if (key.isEmpty())
        throw CloudAiError(QStringLiteral("Λείπει το κλειδί API (Ρυθμίσεις → AI)."));
    const std::string data = bytes.toBase64().toStdString();
    // This branch returns before the model lookup below, so the model argument has no effect on
    // it.
    if (provider == u"claude") {
        QCoro::Task<Json> asking = cloud.post(provider, key, QStringLiteral("/v1/messages"), claudeBody(data, isPdf));
        const Json reply = co_await std::move(asking);
        co_return parseTranscript(claudeAnswer(reply));
    }
    // Costs one more request, made before the file is sent. The first listed model is taken, so
    // the order of listModels() decides; an empty list is an error because the requests below need
    // a name.
    if (model.isEmpty()) {
        QCoro::Task<QStringList> listing = cloud.listModels(provider, key);
        const QStringList models = co_await std::move(listing);
        if (models.isEmpty())
            throw CloudAiError(QStringLiteral("Δεν βρέθηκε μοντέλο AI που να δέχεται αυτό το κλειδί ({0})."),
                               {providerName(provider)});
        model = models.front();
    }
    if (provider == u"gemini") {
        QCoro::Task<Json> asking = cloud.post(provider, key, geminiGeneratePath(model), geminiBody(data, isPdf));
        const Json reply = co_await std::move(asking);
        co_return parseTranscript(geminiAnswer(reply));
    }
    // Reached by every provider id not handled above, so a new service with another request layout
    // needs its own branch before this line.
    QCoro::Task<Json> asking =
        cloud.post(provider, key, QStringLiteral("/v1/chat/completions"), openAiBody(model, data, isPdf));
    const Json reply = co_await std::move(asking);
    co_return parseTranscript(openAiAnswer(reply));
}

QCoro::Task<mail::AiReading> localTranscribe(LocalAi &local, QList<QByteArray> pages, QString hints, QString model)
{
    mail::AiReading reading;
    // The pages run one after another, which keeps the item lines in page order. Without pages
    // there is no chat and the reading is empty.
    for (const QByteArray &page : pages) {
        QCoro::Task<Json> asking = local.chat(localBody(model, hints, page));
        const Json reply = co_await std::move(asking);
        const mail::AiReading read = parseTranscript(textMember(objectMember(reply, "message"), "content"));
        // Filled until a page names a customer: pages giving "", "A" and "B" end with "A".
        if (reading.customer.isEmpty())
            reading.customer = read.customer;
        reading.lines += read.lines;
    }
    co_return reading;
}

}  // namespace ai
