/*
 * Turns sign-in replies and stored text into sessions and back. A reply gives both tokens and a
 * lifetime, which is added to the time passed in to get a fixed expiry; toJson and fromJson carry
 * that expiry as ISO text with milliseconds. Nothing here reads the clock, so the caller's time
 * decides every result.
 */
#include "app/account/account_session.h"

#include "platform/errors.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr qint64 defaultLifetime = 3600;
// A lifetime beyond a year is no service's answer; it is held to a year so
// that the expiry time stays a time.
constexpr qint64 longestLifetime = 366LL * 24 * 3600;

qint64 lifetimeOf(const platform::Json &reply)
{
    const auto value = reply.find("expires_in");
    if (value == reply.end() || !value->is_number())
        return defaultLifetime;
    // Read as a double and clamped before the cast, so no number can overflow it: 3599.9 gives
    // 3599, -5 gives 0 and 1e300 gives 31622400.
    const double seconds = value->get<double>();
    if (!std::isfinite(seconds))
        return defaultLifetime;
    return static_cast<qint64>(std::clamp(std::trunc(seconds), 0.0, double(longestLifetime)));
}

}  // namespace

std::optional<AccountSession> AccountSession::fromJson(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<platform::Json> json = platform::parseJson(text.toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const QDateTime expires = QDateTime::fromString(platform::textAt(*json, "expires"), Qt::ISODateWithMs);
    if (!expires.isValid())
        return std::nullopt;
    return AccountSession{platform::textAt(*json, "email"), platform::textAt(*json, "access"),
                          platform::textAt(*json, "refresh"), expires};
}

AccountSession AccountSession::fromAuthResponse(const platform::Json &reply, const QDateTime &now)
{
    const auto token = [&reply](const char *key) {
        // A missing or non-text token becomes empty text, so the one check below covers every
        // unusable reply, a non-object included.
        const auto value = reply.is_object() ? reply.find(key) : reply.end();
        return value != reply.end() && value->is_string() ? platform::fromUtf8(value->get<std::string>()) : QString();
    };
    const QString access = token("access_token");
    const QString refresh = token("refresh_token");
    if (access.isEmpty() || refresh.isEmpty())
        throw platform::AccountError(QStringLiteral("Ο server δεν επέστρεψε έγκυρη σύνδεση."));
    const auto user = reply.find("user");
    const QString email = user != reply.end() && user->is_object() ? platform::textAt(*user, "email") : QString();
    return {email, access, refresh, now.addSecs(lifetimeOf(reply))};
}

bool AccountSession::expired(const QDateTime &now) const
{
    // An expiry of 12:00:00 counts as expired from 11:59:00 on; a lifetime of 60 seconds or less
    // is expired at once.
    return now >= expires.addSecs(-60);
}

QString AccountSession::toJson() const
{
    // Written in UTC, so the stored text names the same moment after a change of time zone.
    const platform::Json json = {{"email", platform::toUtf8(email)},
                                 {"access", platform::toUtf8(accessToken)},
                                 {"refresh", platform::toUtf8(refreshToken)},
                                 {"expires", platform::toUtf8(expires.toUTC().toString(Qt::ISODateWithMs))}};
    return QString::fromUtf8(platform::encodeJson(json));
}

}  // namespace app
