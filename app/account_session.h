#pragma once

#include <QDateTime>
#include <QString>

namespace app {

// The maker-account session; replaced whole when renewed.
struct AccountSession {
    QString email;
    QString accessToken;
    QString refreshToken;
    QDateTime expires;
};

}  // namespace app
