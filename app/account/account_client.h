#pragma once

#include "app/account/account_session.h"
#include "app/system/maker_service.h"
#include "platform/errors.h"
#include "platform/http_client.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace app {

// The service no longer accepts the session (a renewal refused with 400 or
// 401): it is to be forgotten, unlike a failure to reach the service.
class SessionRefused : public platform::AccountError {
public:
    using AccountError::AccountError;
};

// The account's company configuration as the service holds it.
struct RemoteConfig {
    qint64 revision = 0;
    platform::Json payload;
};

// A revision from outside: a JSON number within what a revision can be, cut to
// a whole number; none for anything else.
std::optional<qint64> revisionOf(const platform::Json &value);

// The client of the maker's account service. Refusals are AccountErrors with a
// finished Greek message; a time-out or an unreachable service is the HTTP
// helper's own TimeoutError or TransportError. The service's reply texts are
// never shown.
class KolvAccountClient {
public:
    explicit KolvAccountClient(MakerService service = builtInMakerService());

    const MakerService &service() const { return m_service; }

    QCoro::Task<AccountSession> signIn(QString email, QString password);
    // Keeps the old session's e-mail; SessionRefused for 400 and 401.
    QCoro::Task<AccountSession> refresh(AccountSession session);
    QCoro::Task<AccountSession> exchangeCode(QString code, QString verifier);
    QCoro::Task<> sendLoginCode(QString email);
    QCoro::Task<AccountSession> verifyLoginCode(QString email, QString code);
    QCoro::Task<> setPassword(AccountSession session, QString password);
    // Never fails: the session is forgotten here whatever the service says.
    QCoro::Task<> signOut(AccountSession session);
    QCoro::Task<> deleteAccount(AccountSession session);
    // None when the service holds no configuration for the account.
    QCoro::Task<std::optional<qint64>> currentConfigRevision(AccountSession session);
    QCoro::Task<std::optional<RemoteConfig>> currentConfig(AccountSession session);

    // Where the browser signs in with Google; its redirect comes back to the
    // loopback callback of the sign-in, which carries the sign-in's state.
    QUrl googleAuthorizeUrl(const QString &challenge, const QString &state) const;

private:
    QCoro::Task<platform::HttpResponse> post(QString pathAndQuery, platform::Json body,
                                             std::optional<AccountSession> session = std::nullopt,
                                             QByteArray method = QByteArrayLiteral("POST"));

    MakerService m_service;
    platform::HttpClient m_http;
};

// The loopback address the browser is sent back to after a Google sign-in.
inline constexpr quint16 googleCallbackPort = 3457;
QString googleCallbackPath();
// The callback with the sign-in's state in its query: the service sends the
// browser back to it as it is, with the code added.
QUrl googleCallbackUrl(const QString &state);

// PKCE: a verifier of 64 characters from the unreserved set, and its S256 challenge.
QString newCodeVerifier();
QString codeChallenge(const QString &verifier);

}  // namespace app
