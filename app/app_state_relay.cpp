/*
 * Keeps the key of the message relay as a device secret and tries an address and key out against
 * the service. Both methods use the same secret name, so a test without a typed key falls back on
 * the stored one. A failure reaches the caller as an exception.
 */
#include "app/app_state.h"

#include "mail/messages_source.h"
#include "platform/errors.h"

#include <QUrl>

namespace app {

namespace {

QString relayKeySecret()
{
    return QStringLiteral("relay_key");
}

// Qt's network access would also read file:, qrc: and data: addresses.
bool isServiceAddress(const QString &address)
{
    // "relay:8080" is turned away here: it parses with the scheme "relay" and no host.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

}  // namespace

QCoro::Task<> AppState::setRelayKey(QString key)
{
    // An empty key is handed over as no value; testRelay treats an absent and an empty secret
    // alike.
    QCoro::Task<bool> storing =
        m_storage.setSecret(relayKeySecret(), key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    const bool stored = co_await std::move(storing);
    if (!stored)
        throw platform::AppError(
            QStringLiteral("Το κλειδί της υπηρεσίας Viber/WhatsApp δεν αποθηκεύτηκε στη συσκευή. Δοκιμάστε ξανά."));
}

QCoro::Task<> AppState::testRelay(QString address, QString typedKey)
{
    if (address.isEmpty())
        throw platform::AppError(QStringLiteral("Γράψτε πρώτα τη διεύθυνση της υπηρεσίας."));
    if (!isServiceAddress(address))
        throw platform::AppError(
            QStringLiteral("Η διεύθυνση της υπηρεσίας πρέπει να αρχίζει με http:// ή https:// και να έχει όνομα."));
    // A typed key wins over the stored one, so it can be tried before it is saved.
    QString key = std::move(typedKey);
    if (key.isEmpty()) {
        QCoro::Task<std::optional<QString>> reading = m_storage.secret(relayKeySecret());
        key = (co_await std::move(reading)).value_or(QString());
    }
    if (key.isEmpty())
        throw platform::AppError(QStringLiteral("Γράψτε το κλειδί."));
    const std::shared_ptr<mail::MailSource> relay = mail::createMessages(std::move(address), std::move(key), clock());
    // Fetching a listing is the whole test: the headers are dropped, and only an exception tells
    // of failure.
    QCoro::Task<QList<mail::MailHeader>> listing = relay->list(1);
    co_await std::move(listing);
}

}  // namespace app
