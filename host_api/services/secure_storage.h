#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace services {

// Named secrets in the system's secret store. Failures other than a missing secret
// raise ServiceError.
class SecureStorage {
public:
    static constexpr const char *serviceName = "secure_storage";
    virtual ~SecureStorage() = default;

    // None when no secret of that name is stored.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    virtual QCoro::Task<> write(QString name, QString value) = 0;
    // Removing a secret that is not there is no failure.
    virtual QCoro::Task<> remove(QString name) = 0;
};

}  // namespace services
