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

// Where the identity platform and Graph answer, and how long they may take;
// tests point both at a loopback peer and shorten the limits.
struct MicrosoftService {
    QUrl identity = QUrl(QStringLiteral("https://login.microsoftonline.com"));
    QUrl graph = QUrl(QStringLiteral("https://graph.microsoft.com/v1.0"));
    // Every token request and every read.
    std::chrono::milliseconds requestLimit{std::chrono::seconds(60)};
    // Sending carries the workbook, so it may take longer than a read, but not forever.
    std::chrono::milliseconds sendLimit{std::chrono::seconds(120)};
    // How long the browser step may go without any request to the listener.
    std::chrono::milliseconds signInIdleLimit{std::chrono::seconds(300)};
};

// What every token request gives.
struct TokenAnswer {
    QString accessToken;
    std::optional<QString> refreshToken;
    QDateTime expiry;
};

// What the two token flows share: the service, the clock and the one HTTP helper.
struct TokenService {
    MicrosoftService microsoft;
    const platform::Clock &clock;
    platform::HttpClient &http;
};

// A new access token from a refresh token.
QCoro::Task<TokenAnswer> loopbackRefresh(TokenService service, QString clientId, QString refreshToken,
                                         QStringList scopes);

// The browser sign-in: authorization code with PKCE, redirected to a listener on
// this computer, then exchanged for tokens.
QCoro::Task<TokenAnswer> loopbackSignIn(TokenService service, QString clientId, QStringList scopes);

}  // namespace mail
