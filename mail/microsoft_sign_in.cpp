/*
 * Gets Microsoft access tokens by OAuth 2.0, either from a sign-in in the user's browser or from a
 * refresh token. The sign-in listens on a local port, opens the authorize page, waits for the
 * redirect with the matching state and exchanges its code; the refresh skips those steps. Both end
 * in requestToken(), which posts a form and turns the answer into a TokenAnswer. Nothing is kept
 * here between calls: verifier, state and listener live in the coroutine of one sign-in, and the
 * tokens go to the caller.
 */
#include "mail/microsoft_sign_in.h"

#include "mail/microsoft_answers_p.h"
#include "platform/child_process.h"
#include "platform/crypto.h"
#include "platform/loopback_listener.h"
#include "platform/system_kind.h"

#include <QUrlQuery>

namespace mail {

namespace {

constexpr double defaultLifetimeSeconds = 3600;
constexpr double longestLifetimeSeconds = 86400;

// Encoding names and values keeps a "&" or "=" inside one from splitting the form: a scope of "a
// b" becomes "scope=a%20b".
QByteArray formBody(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// An "expires_in" that no token can mean (negative, absurdly long, not a
// number) is taken as the usual hour.
double lifetimeOf(const platform::Json &answer)
{
    const auto seconds = answer.find("expires_in");
    if (seconds == answer.end() || !seconds->is_number())
        return defaultLifetimeSeconds;
    const double value = seconds->get<double>();
    // 86400 is kept; 0 and 90000 become 3600. The upper bound also keeps the later conversion to
    // whole milliseconds in range.
    return value > 0 && value <= longestLifetimeSeconds ? value : defaultLifetimeSeconds;
}

QCoro::Task<TokenAnswer> requestToken(TokenService service, QList<std::pair<QString, QString>> fields)
{
    platform::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpointUrl(service.microsoft.identity, QStringLiteral("/common/oauth2/v2.0/token"));
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}};
    request.body = formBody(fields);
    request.limits.deadline = service.microsoft.requestLimit;
    QCoro::Task<platform::HttpResponse> sending = service.http.send(std::move(request));
    const platform::HttpResponse response = co_await std::move(sending);
    QCoro::Task<platform::Json> reading = jsonAnswer(response);
    const platform::Json answer = co_await std::move(reading);
    const QString access = platform::textAt(answer, "access_token");
    // Success takes both status 200 and an access token. Otherwise the message shows the first of
    // these that is not empty: the description, the error code, the HTTP status.
    if (response.status != 200 || access.isEmpty()) {
        QString reason = platform::textAt(answer, "error_description");
        if (reason.isEmpty())
            reason = platform::textAt(answer, "error");
        if (reason.isEmpty())
            reason = QString::number(response.status);
        throw platform::AppError(QStringLiteral("Microsoft: {0}"), {reason});
    }
    // A missing refresh token is given as nullopt, not as an empty string, so the caller can tell
    // that none came.
    const QString refresh = platform::textAt(answer, "refresh_token");
    // Multiplied before the fraction is cut, so 1.5 seconds are 1500 ms. The expiry counts from
    // the moment the answer has been read, not from when the request left.
    const auto lifetime = std::chrono::milliseconds(qint64(lifetimeOf(answer) * 1000));
    co_return TokenAnswer{access, refresh.isEmpty() ? std::nullopt : std::optional<QString>(refresh),
                          service.clock.now().addMSecs(lifetime.count())};
}

QString randomText(qsizetype bytes)
{
    return QString::fromLatin1(platform::toBase64Url(platform::randomBytes(bytes)));
}

void openBrowser(const QUrl &address)
{
    const QString encoded = QString::fromLatin1(address.toEncoded());
    try {
        if (platform::onWindows())
            platform::startDetached(
                {QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler"), encoded}, {}});
        else
            platform::startDetached({QStringLiteral("xdg-open"), {encoded}, {}});
    } catch (const platform::AppError &) {
        throw platform::AppError(QStringLiteral("Δεν άνοιξε ο browser για τη σύνδεση με τη Microsoft."));
    }
}

// The page is built from fixed texts, with nothing of the redirect in it, so there is nothing to
// escape.
QByteArray resultPage(bool signedIn)
{
    const QString heading = signedIn ? QStringLiteral("✔ Συνδεθήκατε") : QStringLiteral("Η σύνδεση δεν έγινε");
    return (QStringLiteral(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Brevanto</title></head><body><h1>")
            + heading
            + QStringLiteral(
                "</h1><p>Μπορείτε να κλείσετε αυτή τη σελίδα και να γυρίσετε στο Brevanto.</p></body></html>"))
        .toUtf8();
}

// The redirect that carries the sign-in's own state; anything else is another
// page's request (an icon, a stale tab) and gets 404.
QCoro::Task<platform::LoopbackRequest> awaitRedirect(platform::LoopbackListener &listener, QString state)
{
    // `listener` is a reference and has to outlive this coroutine; loopbackSignIn() awaits it with
    // the listener in its own frame.
    bool gaveUp = false;
    platform::LoopbackRequest redirect;
    try {
        QCoro::Task<platform::LoopbackRequest> waiting =
            listener.waitForRequest([state](const platform::LoopbackRequest &request) {
                return request.path == QStringLiteral("/") && request.queryItem(u"state") == state;
            });
        redirect = co_await std::move(waiting);
    } catch (const platform::AppError &) {
        gaveUp = true;
    }
    if (gaveUp)
        throw platform::AppError(
            QStringLiteral("Η σύνδεση με τη Microsoft δεν ολοκληρώθηκε (έκλεισε η σελίδα ή άργησε)."));
    co_return redirect;
}

}  // namespace

QCoro::Task<TokenAnswer> loopbackRefresh(TokenService service, QString clientId, QString refreshToken,
                                         QStringList scopes)
{
    QCoro::Task<TokenAnswer> renewing =
        requestToken(service, {{QStringLiteral("client_id"), clientId},
                               {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                               {QStringLiteral("refresh_token"), refreshToken},
                               {QStringLiteral("scope"), scopes.join(u' ')}});
    co_return co_await std::move(renewing);
}

QCoro::Task<TokenAnswer> loopbackSignIn(TokenService service, QString clientId, QStringList scopes)
{
    platform::LoopbackListener listener;
    // Port 0 lets the system pick a free one, so port() is asked after this.
    listener.listen(0);
    listener.setIdleLimit(service.microsoft.signInIdleLimit);
    const QString redirectUri = QStringLiteral("http://localhost:%1").arg(listener.port());
    // 48 bytes make 64 base64url characters, within the 43 to 128 that PKCE allows for a verifier.
    const QString verifier = randomText(48);
    const QString state = randomText(16);
    // The browser carries this hash alone, and the verifier itself follows in the exchange, so a
    // code cannot be exchanged by someone who saw just the browser's address.
    const QString challenge = QString::fromLatin1(platform::toBase64Url(platform::sha256(verifier.toLatin1())));

    QUrl authorize = endpointUrl(service.microsoft.identity, QStringLiteral("/common/oauth2/v2.0/authorize"));
    QUrlQuery query;
    // Values are encoded before QUrlQuery gets them, because it leaves a "+" as it is, and a
    // server may read that as a space.
    for (const auto &[name, value] :
         QList<std::pair<QString, QString>>{{QStringLiteral("client_id"), clientId},
                                            {QStringLiteral("response_type"), QStringLiteral("code")},
                                            {QStringLiteral("redirect_uri"), redirectUri},
                                            {QStringLiteral("scope"), scopes.join(u' ')},
                                            {QStringLiteral("state"), state},
                                            {QStringLiteral("code_challenge"), challenge},
                                            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                                            {QStringLiteral("prompt"), QStringLiteral("select_account")}})
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    authorize.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // The listener is already bound here; opening the page earlier could bring the redirect to a
    // port that nobody serves.
    openBrowser(authorize);

    QCoro::Task<platform::LoopbackRequest> waiting = awaitRedirect(listener, state);
    const platform::LoopbackRequest redirect = co_await std::move(waiting);
    const QString code = redirect.queryItem(u"code");
    QString error = redirect.queryItem(u"error_description");
    if (error.isEmpty())
        error = redirect.queryItem(u"error");
    // Answered before the code is checked, so that the browser tab gets a page on a refusal too,
    // instead of waiting.
    listener.answer(200, QByteArrayLiteral("text/html; charset=utf-8"), resultPage(!code.isEmpty()));
    if (code.isEmpty())
        throw platform::AppError(QStringLiteral("Η Microsoft δεν έδωσε σύνδεση: {0}"),
                                 {error.isEmpty() ? QStringLiteral("άγνωστο σφάλμα") : error});
    // The redirect address must equal the one sent to the authorize page, and the verifier must be
    // the one behind the challenge; the server refuses the exchange otherwise.
    QCoro::Task<TokenAnswer> exchanging =
        requestToken(service, {{QStringLiteral("client_id"), clientId},
                               {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), code},
                               {QStringLiteral("redirect_uri"), redirectUri},
                               {QStringLiteral("code_verifier"), verifier},
                               {QStringLiteral("scope"), scopes.join(u' ')}});
    co_return co_await std::move(exchanging);
}

}  // namespace mail
