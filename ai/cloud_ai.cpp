/*
 * Sends JSON requests to the cloud AI services and turns refusals and connection failures into
 * CloudAiErrors with a Greek message. The provider's name picks the host, the key's header and the
 * model filter, and a name that is neither "claude" nor "gemini" is handled the OpenAI way
 * throughout. post and get build the request and pass it to exchange, which sends it, checks the
 * status and only then parses the body. listModels is a get whose reply goes through the ranking
 * functions.
 */
#include "ai/cloud_ai.h"

#include "ai/model_ranking_p.h"
#include "ai/providers.h"
#include "platform/http_reply.h"

namespace ai {

namespace {

const QByteArray jsonType = QByteArrayLiteral("application/json");

// Far beyond any real reply, which is a few kilobytes of text or a list of models.
constexpr qint64 cloudReplyBytes = 16 * 1024 * 1024;

// The detail of a refused request: the reply's own error text, else the start
// of its body. A large body is no error object worth reading whole.
QString refusalDetail(const QByteArray &body)
{
    // A body over the limit is not parsed and takes the same way as one that is no JSON object:
    // its first part is quoted as it stands.
    const std::optional<platform::Json> reply =
        body.size() <= platform::largeReplyBytes ? platform::parseJson(body) : std::nullopt;
    if (!reply || !reply->is_object())
        return platform::leadingText(body, 200);
    const auto error = reply->find("error");
    // An object without "error" gives an empty detail, and checkStatus then reports the status
    // number alone.
    if (error == reply->end())
        return {};
    // Both forms are read: {"error": {"message": "bad model"}} gives "bad model", and {"error":
    // "bad model"} gives the same text.
    if (error->is_object()) {
        const auto message = error->find("message");
        return message == error->end() ? QString() : platform::textForm(*message);
    }
    return platform::textForm(*error);
}

}  // namespace

platform::HttpHeaders headers(const QString &provider, const QString &key)
{
    // A header value cannot hold a line break, so a key pasted with one is refused here, before
    // the request is sent, with a message that points to the settings.
    if (key.contains(u'\r') || key.contains(u'\n'))
        throw CloudAiError(QStringLiteral("Το κλειδί API δεν είναι έγκυρο (έχει αλλαγή γραμμής). Ρυθμίσεις → AI."));
    const QByteArray value = key.toUtf8();
    if (provider == u"claude")
        return {{"x-api-key", value},
                {"anthropic-version", "2023-06-01"},
                {"anthropic-beta", "server-side-fallback-2026-07-01"},
                {"content-type", jsonType}};
    if (provider == u"gemini")
        return {{"x-goog-api-key", value}, {"content-type", jsonType}};
    return {{"Authorization", "Bearer " + value}, {"content-type", jsonType}};
}

void checkStatus(const platform::HttpResponse &response, const QString &provider)
{
    // Statuses below 400 pass, redirects included; exchange then still demands a JSON object as
    // the body.
    if (response.status < 400)
        return;
    const QString name = providerName(provider);
    // These statuses and 429 get fixed advice and leave the reply's own text out; the other
    // refusals quote it below.
    if (response.status == 401 || response.status == 403)
        throw CloudAiError(QStringLiteral("Το κλειδί API δεν είναι σωστό ή δεν έχει δικαίωμα ({0}). Ρυθμίσεις → AI."),
                           {name});
    if (response.status == 429)
        throw CloudAiError(
            QStringLiteral("Πολλά αιτήματα ή εξαντλήθηκε το υπόλοιπο του λογαριασμού ({0}). Δοκιμάστε αργότερα."),
            {name});
    // The template keeps its full stop; an empty detail leaves nothing after it.
    const QString detail = refusalDetail(response.body).trimmed();
    if (detail.isEmpty())
        throw CloudAiError(QStringLiteral("{0}: σφάλμα {1}."), {name, QString::number(response.status)});
    throw CloudAiError(QStringLiteral("{0}: σφάλμα {1}. {2}"), {name, QString::number(response.status), detail});
}

QString geminiGeneratePath(const QString &model)
{
    // The name must stay a single path segment: a slash would add one, and "." or ".." would be
    // resolved as a step in the path.
    const bool unusable =
        model.isEmpty() || model == u"." || model == u".." || model.contains(u'/')
        || std::any_of(model.begin(), model.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (unusable)
        throw CloudAiError(QStringLiteral("Το όνομα του μοντέλου AI δεν είναι έγκυρο: {0}"), {model});
    // Other special characters are percent-encoded, so a "?" becomes "%3F" and starts no query.
    // "gemini-2.5-pro" gives "/v1beta/models/gemini-2.5-pro:generateContent".
    return QStringLiteral("/v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model, "-._~"))
           + QStringLiteral(":generateContent");
}

CloudAi::CloudAi(CloudHosts hosts) : m_hosts(std::move(hosts)), m_client(std::make_unique<platform::HttpClient>())
{}

CloudAi::~CloudAi() = default;

QUrl CloudAi::urlOf(const QString &provider, const QString &path) const
{
    const QUrl &host = provider == u"claude"   ? m_hosts.anthropic
                       : provider == u"gemini" ? m_hosts.gemini
                                               : m_hosts.openai;
    QByteArray base = host.toEncoded();
    // The paths begin with a slash, so a host ending in one would give "//v1/models".
    while (base.endsWith('/'))
        base.chop(1);
    // The path arrives already encoded and may carry a query, as in listModels. Joining the bytes
    // and parsing them as encoded keeps "%3F" as it is and lets "?pageSize=200" become the query.
    return QUrl::fromEncoded(base + path.toUtf8(), QUrl::StrictMode);
}

// The parameters are taken by value because the coroutine may outlive the caller's arguments while
// it waits. A key that headers refuses throws before anything is sent.
QCoro::Task<platform::Json> CloudAi::post(QString provider, QString key, QString path, platform::Json body)
{
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = urlOf(provider, path);
    request.headers = headers(provider, key);
    request.body = platform::encodeJson(body);
    QCoro::Task<platform::Json> sending = exchange(std::move(request), provider);
    co_return co_await std::move(sending);
}

QCoro::Task<platform::Json> CloudAi::get(QString provider, QString key, QString path)
{
    platform::HttpRequest request;
    // Method and body stay at the request's defaults; the rest runs as in post.
    request.url = urlOf(provider, path);
    request.headers = headers(provider, key);
    QCoro::Task<platform::Json> sending = exchange(std::move(request), provider);
    co_return co_await std::move(sending);
}

QCoro::Task<platform::Json> CloudAi::exchange(platform::HttpRequest request, QString provider)
{
    request.limits.deadline = m_hosts.limit;
    request.limits.maxBodyBytes = cloudReplyBytes;
    // Used twice: for a body over the transport's limit and for one that the parser refuses as too
    // large.
    const auto tooLarge = [&provider] {
        return CloudAiError(
            QStringLiteral("Η απάντηση της υπηρεσίας AI ήταν υπερβολικά μεγάλη και δεν διαβάστηκε ({0})."),
            {providerName(provider)});
    };
    platform::HttpResponse response;
    // The handlers are tried in order, so the AppError one must stay last: placed earlier, it
    // would report a timeout or a cut reply as a missing connection. A CloudAiError passes
    // unchanged to keep its own message.
    try {
        QCoro::Task<platform::HttpResponse> sending = m_client->send(std::move(request));
        response = co_await std::move(sending);
    } catch (const CloudAiError &) {
        throw;
    } catch (const platform::TimeoutError &) {
        throw CloudAiError(QStringLiteral("Η υπηρεσία AI άργησε πολύ να απαντήσει."));
    } catch (const platform::OversizeError &) {
        throw tooLarge();
    } catch (const platform::CutShortError &) {
        throw CloudAiError(QStringLiteral("Η απάντηση της υπηρεσίας AI διακόπηκε πριν ολοκληρωθεί ({0})."),
                           {providerName(provider)});
    } catch (const platform::AppError &) {
        throw CloudAiError(QStringLiteral("Δεν υπάρχει σύνδεση με το internet ή με την υπηρεσία AI."));
    }
    // Must come before the parsing. It reads the body, which is moved away below, and a refusal
    // with a body that is no JSON should be reported by its status and not as unreadable.
    checkStatus(response, provider);
    std::optional<platform::Json> reply;
    try {
        QCoro::Task<std::optional<platform::Json>> parsing = platform::parseReply(std::move(response.body));
        reply = co_await std::move(parsing);
    } catch (const platform::OversizeError &) {
        throw tooLarge();
    }
    // Callers can rely on getting an object; a bare list or string is refused here.
    if (!reply || !reply->is_object())
        throw CloudAiError(QStringLiteral("Η απάντηση της υπηρεσίας AI δεν διαβάζεται ({0})."),
                           {providerName(provider)});
    co_return std::move(*reply);
}

QCoro::Task<QStringList> CloudAi::listModels(QString provider, QString key)
{
    // Without a key the service could only refuse, so no request is made.
    if (key.isEmpty())
        throw CloudAiError(QStringLiteral("Γράψτε πρώτα το κλειδί API."));
    const bool gemini = provider == u"gemini";
    QCoro::Task<platform::Json> asking =
        get(provider, key, gemini ? QStringLiteral("/v1beta/models?pageSize=200") : QStringLiteral("/v1/models"));
    const platform::Json reply = co_await std::move(asking);
    // Claude and the OpenAI-like services are asked at the same path, but their lists are filtered
    // differently, so the provider is looked at again here.
    if (provider == u"claude")
        co_return claudeModels(reply);
    co_return gemini ? geminiModels(reply) : openAiModels(reply);
}

}  // namespace ai
