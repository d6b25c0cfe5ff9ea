#include "runner/plugins/secure_storage/secure_storage_plugin.h"

#include "platform/keychain_secret_store.h"
#include "host_api/services/secure_storage.h"
#include "host_api/services/service_lookup.h"

#include <memory>

namespace plugins {

namespace {

// The program's one way to the system's secret store, offered as a service. The
// keychain's own error texts are English and may name the backend: the service
// raises its own.
class KeychainStorage final : public services::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override
    {
        const platform::SecretRead found = co_await m_store.read(std::move(name));
        if (found.failed)
            throw services::ServiceError(unavailable());
        co_return found.value;
    }

    QCoro::Task<> write(QString name, QString value) override
    {
        const bool written = co_await m_store.write(std::move(name), std::move(value));
        if (!written)
            throw services::ServiceError(unavailable());
    }

    QCoro::Task<> remove(QString name) override
    {
        const bool removed = co_await m_store.remove(std::move(name));
        if (!removed)
            throw services::ServiceError(unavailable());
    }

private:
    static QString unavailable() { return QStringLiteral("Η ασφαλής αποθήκη κωδικών του συστήματος δεν απάντησε."); }

    platform::KeychainSecretStore m_store;
};

}  // namespace

}  // namespace plugins

void SecureStoragePluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar)
{
    services::publish<services::SecureStorage>(registrar, std::make_unique<plugins::KeychainStorage>());
}
