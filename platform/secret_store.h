#pragma once

#include <QString>

#include <QCoroTask>
#include <optional>

namespace platform {

// What a read from the secret store found.
struct SecretRead {
    std::optional<QString> value;  // none when absent or when the store failed
    bool failed = false;           // the store could not answer, so absence proves nothing
};

// Named secrets in a store of the system. Tests put an in-memory or a failing
// store in its place.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<SecretRead> read(QString name) = 0;
    // true when the store took the value
    virtual QCoro::Task<bool> write(QString name, QString value) = 0;
    // true when the secret is gone, also when there was none
    virtual QCoro::Task<bool> remove(QString name) = 0;
};

}  // namespace platform
