#pragma once

#include "platform/clock.h"
#include "platform/http_client.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace mail {

// Where the identity platform and Graph answer; tests point both at a loopback peer.
struct MicrosoftEndpoints {
    QUrl identity = QUrl(QStringLiteral("https://login.microsoftonline.com"));
    QUrl graph = QUrl(QStringLiteral("https://graph.microsoft.com/v1.0"));
};

// What every token request gives.
struct TokenAnswer {
    QString accessToken;
    std::optional<QString> refreshToken;
    QDateTime expiry;
};

// What the two token flows share: the endpoints, the clock and the one HTTP helper.
struct TokenService {
    MicrosoftEndpoints endpoints;
    const platform::Clock &clock;
    platform::HttpClient &http;
    // How long the browser step may go without any request to the listener.
    std::chrono::milliseconds signInIdleLimit{std::chrono::seconds(300)};
};

// A new access token from a refresh token.
QCoro::Task<TokenAnswer> loopbackRefresh(TokenService service, QString clientId, QString refreshToken,
                                         QStringList scopes);

// The browser sign-in: authorization code with PKCE, redirected to a listener on
// this computer, then exchanged for tokens.
QCoro::Task<TokenAnswer> loopbackSignIn(TokenService service, QString clientId, QStringList scopes);

}  // namespace mail
