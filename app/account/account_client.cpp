/*
 * Talks to the account service over HTTP: signing in by password, e-mailed code or Google,
 * renewing and ending sessions, changing the password, deleting the account and fetching the
 * remote configuration. The requests go through one post() helper, which adds the headers and
 * returns the response whatever its status; each operation then maps statuses to its own error.
 * Bodies with a session or configuration are parsed by readAccountReply(). The Google way in has a
 * fixed order: make a verifier, derive its challenge, open the authorize URL, receive the code at
 * the callback, then exchange it with the same verifier.
 */
#include "app/account/account_client.h"

#include "app/account/account_reply_p.h"
#include "app/system/program_info.h"
#include "platform/crypto.h"

#include <QUrlQuery>

#include <cmath>
#include <limits>

namespace app {

namespace {

// The session a sign-in's reply gives.
QCoro::Task<AccountSession> sessionOf(QByteArray body)
{
    // A reply without a value is passed on as JSON null, so fromAuthResponse() decides what an
    // unusable reply means. The current time goes along as UTC, independent of the computer's time
    // zone.
    QCoro::Task<AccountSession> reading = readAccountReply(std::move(body), [](std::optional<platform::Json> reply) {
        return AccountSession::fromAuthResponse(reply.value_or(platform::Json()), QDateTime::currentDateTimeUtc());
    });
    co_return co_await std::move(reading);
}

// The configuration a reply holds; none for null.
std::optional<RemoteConfig> configOf(std::optional<platform::Json> reply)
{
    // A JSON null is a valid answer meaning no configuration. An absent value is something else:
    // it skips both branches and ends in the error below.
    if (reply && reply->is_null())
        return std::nullopt;
    if (reply && reply->is_object()) {
        const auto revision = reply->find("revision");
        const auto payload = reply->find("payload");
        // The end check comes first, because a missing member has no value to dereference.
        std::optional<qint64> number = revision == reply->end() ? std::nullopt : revisionOf(*revision);
        // The payload must be an object and the revision a usable number; anything else counts as
        // invalid. The payload is moved out, which is possible because the reply is this
        // function's own copy.
        if (number && payload != reply->end() && payload->is_object())
            return RemoteConfig{*number, std::move(*payload)};
    }
    throw platform::AccountError(QStringLiteral("Μη έγκυρες ρυθμίσεις από τον server."));
}

// For e-mail addresses and typed codes, where blanks at the ends come from typing or pasting.
// Passwords bypass it, since a blank there is part of the password.
std::string trimmed(const QString &text)
{
    return platform::toUtf8(text.trimmed());
}

}  // namespace

// Accepts whole numbers in signed, unsigned or floating form and gives none for other JSON types,
// including a number written as a string.
std::optional<qint64> revisionOf(const platform::Json &value)
{
    if (value.is_number_integer()) {
        // Unsigned values count as integers too, and one above the signed maximum would turn
        // negative in the conversion: 9223372036854775808 gives none, 9223372036854775807 passes.
        if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.get<qint64>();
    }
    if (!value.is_number_float())
        return std::nullopt;
    // The fraction is dropped towards zero, so 7.0 and 7.9 both give 7.
    const double number = std::trunc(value.get<double>());
    // 2^63 itself is out of range, and so is everything a double cannot tell from it.
    constexpr double limit = 9223372036854775808.0;
    // Converting an out-of-range double to an integer is undefined, so this test must come before
    // the cast. The lower bound is inclusive because -2^63 fits a qint64 exactly. Infinity and NaN
    // fail the finite check.
    if (!std::isfinite(number) || number >= limit || number < -limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

KolvAccountClient::KolvAccountClient(MakerService service) : m_service(std::move(service))
{}

// Does not judge the status; each caller has to. The arguments are values, so they stay alive
// while the coroutine waits for the network.
QCoro::Task<platform::HttpResponse> KolvAccountClient::post(QString pathAndQuery, platform::Json body,
                                                            std::optional<AccountSession> session, QByteArray method)
{
    platform::HttpRequest request;
    request.method = std::move(method);
    // The paths begin with a slash, so they replace the path of the base address and keep its
    // scheme and host.
    request.url = m_service.base.resolved(QUrl(pathAndQuery));
    request.headers = {{QByteArrayLiteral("apikey"), m_service.clientKey},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    // Calls made before there is a session carry the client key alone; with one, its access token
    // identifies the user.
    if (session)
        request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + session->accessToken.toUtf8()});
    request.body = platform::encodeJson(body);
    request.limits.deadline = m_service.timeLimit;
    QCoro::Task<platform::HttpResponse> sending = m_http.send(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<AccountSession> KolvAccountClient::signIn(QString email, QString password)
{
    platform::Json body = {{"email", trimmed(email)}, {"password", platform::toUtf8(password)}};
    const platform::HttpResponse response =
        co_await post(QStringLiteral("/auth/v1/token?grant_type=password"), std::move(body));
    // Both statuses are read as wrong credentials, and other failures as a passing problem worth
    // another try.
    if (response.status == 400 || response.status == 401)
        throw platform::AccountError(QStringLiteral("Λάθος email ή κωδικός."));
    if (response.status != 200)
        throw platform::AccountError(QStringLiteral("Η σύνδεση δεν ολοκληρώθηκε. Δοκιμάστε ξανά αργότερα."));
    QCoro::Task<AccountSession> reading = sessionOf(response.body);
    co_return co_await std::move(reading);
}

QCoro::Task<AccountSession> KolvAccountClient::refresh(AccountSession session)
{
    platform::Json body = {{"refresh_token", platform::toUtf8(session.refreshToken)}};
    const platform::HttpResponse response =
        co_await post(QStringLiteral("/auth/v1/token?grant_type=refresh_token"), std::move(body));
    // A refused token gets an error type of its own, so a caller can tell a session that is over
    // from a renewal that failed for another reason, such as a 500, and may be tried again.
    if (response.status == 400 || response.status == 401)
        throw SessionRefused(QStringLiteral("Η σύνδεση έληξε. Συνδεθείτε ξανά."));
    if (response.status != 200)
        throw platform::AppError(
            QStringLiteral("Η σύνδεση με τον λογαριασμό δεν ανανεώθηκε (απάντηση {0}). Δοκιμάστε ξανά αργότερα."),
            {QString::number(response.status)});
    QCoro::Task<AccountSession> reading = sessionOf(response.body);
    AccountSession renewed = co_await std::move(reading);
    // The address is carried over from the old session, whatever the reply says about it.
    renewed.email = session.email;
    co_return renewed;
}

// The verifier must be the one whose challenge went into googleAuthorizeUrl(): the service hashes
// it and compares, so a newly made one is refused.
QCoro::Task<AccountSession> KolvAccountClient::exchangeCode(QString code, QString verifier)
{
    platform::Json body = {{"auth_code", platform::toUtf8(code)}, {"code_verifier", platform::toUtf8(verifier)}};
    const platform::HttpResponse response =
        co_await post(QStringLiteral("/auth/v1/token?grant_type=pkce"), std::move(body));
    if (response.status != 200)
        throw platform::AccountError(QStringLiteral("Η σύνδεση με Google δεν ολοκληρώθηκε. Δοκιμάστε ξανά."));
    QCoro::Task<AccountSession> reading = sessionOf(response.body);
    co_return co_await std::move(reading);
}

QCoro::Task<> KolvAccountClient::sendLoginCode(QString email)
{
    // With create_user off, an address without an account is refused instead of registered; that
    // refusal is reported below as an unknown account.
    platform::Json body = {{"email", trimmed(email)}, {"create_user", false}};
    const platform::HttpResponse response = co_await post(QStringLiteral("/auth/v1/otp"), std::move(body));
    if (response.status == 400 || response.status == 422)
        throw platform::AccountError(QStringLiteral("Δεν βρέθηκε λογαριασμός με αυτό το email."));
    if (response.status == 429)
        throw platform::AccountError(QStringLiteral("Περιμένετε λίγο πριν ζητήσετε νέο κωδικό."));
    if (response.status != 200)
        throw platform::AccountError(QStringLiteral("Ο κωδικός δεν στάλθηκε. Δοκιμάστε ξανά αργότερα."));
}

QCoro::Task<AccountSession> KolvAccountClient::verifyLoginCode(QString email, QString code)
{
    // The address is trimmed as in sendLoginCode(), so the same input names the same account in
    // both steps.
    platform::Json body = {{"type", "email"}, {"email", trimmed(email)}, {"token", trimmed(code)}};
    const platform::HttpResponse response = co_await post(QStringLiteral("/auth/v1/verify"), std::move(body));
    if (response.status == 400 || response.status == 401 || response.status == 403)
        throw platform::AccountError(QStringLiteral("Ο κωδικός δεν είναι σωστός ή έχει λήξει. Ζητήστε νέο κωδικό."));
    if (response.status != 200)
        throw platform::AccountError(QStringLiteral("Η σύνδεση δεν ολοκληρώθηκε. Δοκιμάστε ξανά αργότερα."));
    QCoro::Task<AccountSession> reading = sessionOf(response.body);
    co_return co_await std::move(reading);
}

QCoro::Task<> KolvAccountClient::setPassword(AccountSession session, QString password)
{
    // Sent untrimmed, just as signIn() sends it; trimming in one place alone would lock out a user
    // whose password ends in a blank.
    platform::Json body = {{"password", platform::toUtf8(password)}};
    const platform::HttpResponse response =
        co_await post(QStringLiteral("/auth/v1/user"), std::move(body), session, QByteArrayLiteral("PUT"));
    // The service's refusal of the password is shown as the length rule; no length is checked on
    // this side.
    if (response.status == 422)
        throw platform::AccountError(QStringLiteral("Ο κωδικός πρέπει να έχει τουλάχιστον 12 χαρακτήρες."));
    if (response.status != 200)
        throw platform::AccountError(QStringLiteral("Ο νέος κωδικός δεν αποθηκεύτηκε. Δοκιμάστε ξανά."));
}

QCoro::Task<> KolvAccountClient::signOut(AccountSession session)
{
    // Neither the response status nor an exception reaches the caller, so signing out completes
    // without a network too.
    try {
        co_await post(QStringLiteral("/auth/v1/logout"), platform::Json::object(), session);
    } catch (const std::exception &) {
        // Signed out here already; the service forgets the token when it lapses.
    }
}

QCoro::Task<> KolvAccountClient::deleteAccount(AccountSession session)
{
    platform::Json body = {{"p_confirmation", "DELETE"}};
    const platform::HttpResponse response =
        co_await post(QStringLiteral("/rest/v1/rpc/delete_my_account"), std::move(body), session);
    if (response.status == 401 || response.status == 403)
        throw platform::AccountError(QStringLiteral("Η σύνδεση έληξε. Συνδεθείτε ξανά."));
    // 204 is success without a body, and nothing is read from the body in either case.
    if (response.status != 200 && response.status != 204)
        throw platform::AccountError(QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε. Επικοινωνήστε στο {0}."),
                                     {supportEmail()});
}

QCoro::Task<std::optional<qint64>> KolvAccountClient::currentConfigRevision(AccountSession session)
{
    platform::Json body = {{"p_product", "brevanto"}};
    const platform::HttpResponse response =
        co_await post(QStringLiteral("/rest/v1/rpc/kolv_current_config_revision"), std::move(body), session);
    if (response.status != 200)
        throw platform::AppError(QStringLiteral("Ο server δεν έδωσε την έκδοση των ρυθμίσεων (απάντηση {0})."),
                                 {QString::number(response.status)});
    QCoro::Task<std::optional<qint64>> reading =
        readAccountReply(response.body, [](std::optional<platform::Json> reply) {
            // Null, or a value that is no usable number, gives no revision and no error.
            // currentConfig() is stricter: it takes null as none but throws for a malformed reply.
            return revisionOf(reply.value_or(platform::Json()));
        });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RemoteConfig>> KolvAccountClient::currentConfig(AccountSession session)
{
    platform::Json body = {{"p_product", "brevanto"}};
    const platform::HttpResponse response =
        co_await post(QStringLiteral("/rest/v1/rpc/kolv_current_config"), std::move(body), session);
    if (response.status != 200)
        throw platform::AppError(QStringLiteral("Ο server δεν έδωσε τις ρυθμίσεις (απάντηση {0})."),
                                 {QString::number(response.status)});
    // configOf() separates the outcomes: a configuration, none for null, or an error.
    QCoro::Task<std::optional<RemoteConfig>> reading = readAccountReply(response.body, configOf);
    co_return co_await std::move(reading);
}

QUrl KolvAccountClient::googleAuthorizeUrl(const QString &challenge, const QString &state) const
{
    QUrl url = m_service.base.resolved(QUrl(QStringLiteral("/auth/v1/authorize")));
    QUrlQuery query;
    // Values are encoded before they are added, so that "&", "=" or "+" inside one cannot be taken
    // for query syntax.
    const auto add = [&query](const QString &name, const QString &value) {
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("provider"), QStringLiteral("google"));
    // The callback URL has a query of its own and becomes a single value here, so its escapes are
    // encoded once more: a state "a b" is "a%20b" in the callback and "a%2520b" in this URL.
    add(QStringLiteral("redirect_to"), googleCallbackUrl(state).toString(QUrl::FullyEncoded));
    add(QStringLiteral("code_challenge"), challenge);
    // Has to match codeChallenge(), which hashes with SHA-256.
    add(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query);
    return url;
}

QString googleCallbackPath()
{
    return QStringLiteral("/auth/callback");
}

QUrl googleCallbackUrl(const QString &state)
{
    // The address is this computer's loopback, so the browser hands the code to a listener here;
    // that listener must use the same port and path. The state travels in the query and comes back
    // with the redirect, which lets the answer be matched to its request.
    QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(googleCallbackPort).arg(googleCallbackPath()));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
    url.setQuery(query);
    return url;
}

QString newCodeVerifier()
{
    static const QByteArray alphabet =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    // Bytes from 198 on would favour the first characters; they are drawn again.
    const int usable = 256 / alphabet.size() * alphabet.size();
    QString verifier;
    // 64 characters lie within the 43 to 128 that PKCE allows. About 74 of 96 random bytes are
    // usable on average, so one draw is mostly enough; the loop draws again when too many were
    // rejected.
    while (verifier.size() < 64) {
        for (const char byte : platform::randomBytes(96)) {
            const int value = static_cast<unsigned char>(byte);
            // The length is tested here as well, because one draw can hold more usable bytes than
            // are still needed.
            if (value < usable && verifier.size() < 64)
                verifier.append(QLatin1Char(alphabet.at(value % alphabet.size())));
        }
    }
    return verifier;
}

QString codeChallenge(const QString &verifier)
{
    // The hash covers the verifier's characters as sent, not decoded bytes. The URL form of base64
    // avoids "+" and "/", which have meanings of their own in a URL.
    return QString::fromLatin1(platform::toBase64Url(platform::sha256(verifier.toUtf8())));
}

}  // namespace app
