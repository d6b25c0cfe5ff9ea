#pragma once

// Secret stores for tests: one that keeps secrets in memory, one whose every
// operation fails as a locked or missing keyring would.
#include "platform/secret_store.h"

#include <QHash>

namespace testsupport {

class MemorySecretStore final : public platform::SecretStore {
public:
    QCoro::Task<platform::SecretRead> read(QString name) override
    {
        const auto found = secrets.constFind(name);
        co_return platform::SecretRead{found == secrets.cend() ? std::nullopt : std::optional(*found), false};
    }
    QCoro::Task<bool> write(QString name, QString value) override
    {
        secrets.insert(name, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString name) override
    {
        secrets.remove(name);
        co_return true;
    }

    QHash<QString, QString> secrets;
};

class FailingSecretStore final : public platform::SecretStore {
public:
    QCoro::Task<platform::SecretRead> read(QString) override { co_return platform::SecretRead{std::nullopt, true}; }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return false; }
};

}  // namespace testsupport
