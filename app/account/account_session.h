#pragma once

#include "platform/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace app {

// The maker-account session; replaced whole when renewed. Stored as the JSON
// text of toJson() in the secret "kolv_session".
struct AccountSession {
    QString email;
    QString accessToken;
    QString refreshToken;
    QDateTime expires;

    // The stored text read back; none for an empty or unreadable text.
    static std::optional<AccountSession> fromJson(const QString &text);
    // A sign-in or renewal reply: both tokens must be there (else AccountError);
    // the lifetime is "expires_in", else an hour.
    static AccountSession fromAuthResponse(const platform::Json &reply, const QDateTime &now);

    // A minute early, so that no request goes out with a token about to lapse.
    bool expired(const QDateTime &now) const;
    QString toJson() const;

    bool operator==(const AccountSession &) const = default;
};

}  // namespace app
