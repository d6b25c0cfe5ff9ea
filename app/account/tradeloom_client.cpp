/*
 * Makes the two calls of an order handoff through one request method. Without a state it claims
 * the handoff and returns the reply once its shape is checked; with a state it sends that state
 * and a line count, and returns a fixed ok without reading the reply. The session is used as
 * given, with no expiry check or renewal here.
 */
#include "app/account/tradeloom_client.h"

#include "app/account/account_reply_p.h"
#include "engine/expressions.h"
#include "platform/errors.h"

namespace app {

QString contactText(const platform::Json &contact, const char *key)
{
    if (!contact.is_object())
        return {};
    // A missing member and one that is not text both read as empty, so the caller needs no check
    // of its own.
    const auto found = contact.find(key);
    return found != contact.end() && found->is_string() ? platform::fromUtf8(found->get<std::string>()) : QString();
}

TradeloomClient::TradeloomClient(AccountSession session, QString installationCode, MakerService service)
    : m_session(std::move(session))
    , m_installationCode(std::move(installationCode))
    , m_service(std::move(service))
    , m_http(std::make_shared<platform::HttpClient>())
{}

bool TradeloomClient::validCode(const QString &text)
{
    static const QRegularExpression code = engine::reFull(QStringLiteral("[0-9a-f]{64}"));
    return code.match(text).hasMatch();
}

QCoro::Task<platform::Json> TradeloomClient::request(QString code, std::optional<QString> state, int lines)
{
    // Checked before the request is built, so a malformed code never reaches the service.
    if (!validCode(code))
        throw platform::AppError(QStringLiteral("Ο κωδικός μεταφοράς δεν είναι έγκυρος."));
    platform::Json body = {{"p_code", platform::toUtf8(code)}, {"p_device", platform::toUtf8(m_installationCode)}};
    // lines is sent only together with a state; a claim ignores it.
    if (state) {
        body["p_state"] = platform::toUtf8(*state);
        body["p_lines"] = lines;
    }
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    const QString call =
        state ? QStringLiteral("update_tradeloom_order_account") : QStringLiteral("claim_tradeloom_handoff_account");
    // The leading slash makes the path absolute, so it replaces any path the base address has.
    request.url = m_service.base.resolved(QUrl(QStringLiteral("/rest/v1/rpc/") + call));
    request.headers = {{QByteArrayLiteral("apikey"), m_service.clientKey},
                       {QByteArrayLiteral("Authorization"), "Bearer " + m_session.accessToken.toUtf8()},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    request.body = platform::encodeJson(body);
    request.limits.deadline = m_service.timeLimit;
    // The client lives in the frame as long as its request.
    const std::shared_ptr<platform::HttpClient> http = m_http;
    QCoro::Task<platform::HttpResponse> sending = http->send(std::move(request));
    const platform::HttpResponse response = co_await std::move(sending);
    // A 204 has no body. That is enough for a state update, but a claim answered this way finds no
    // JSON and ends as not available.
    if (response.status != 200 && response.status != 204)
        throw platform::AppError(
            QStringLiteral("Δεν ολοκληρώθηκε η μεταφορά. Ελέγξτε ότι είστε συνδεδεμένοι με λογαριασμό της ίδιας "
                           "ομάδας και ότι ο κωδικός δεν έχει λήξει."));
    if (state)
        co_return platform::Json{{"ok", true}};
    // This may run off the UI thread, so it works only on the reply handed to it and captures
    // nothing from the client.
    QCoro::Task<platform::Json> reading = readAccountReply(response.body, [](std::optional<platform::Json> reply) {
        // The tests build on each other: the reply must be an object that contains the key before
        // [] may read it.
        const bool usable = reply && reply->is_object() && reply->contains("handoff_id")
                            && (*reply)["handoff_id"].is_string() && reply->contains("customer")
                            && (*reply)["customer"].is_object();
        if (!usable)
            throw platform::AppError(QStringLiteral("Η μεταφορά δεν είναι διαθέσιμη."));
        return std::move(*reply);
    });
    co_return co_await std::move(reading);
}

}  // namespace app
