#pragma once

#include "platform/secret_store.h"

namespace platform {

// The system's secret store through QtKeychain: the Secret Service on Linux,
// DPAPI-protected data on Windows. Nothing is ever kept in the clear as a fallback.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Brevanto"));
    QCoro::Task<SecretRead> read(QString name) override;
    QCoro::Task<bool> write(QString name, QString value) override;
    QCoro::Task<bool> remove(QString name) override;

private:
    QString m_service;
};

}  // namespace platform
