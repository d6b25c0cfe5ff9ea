#pragma once

#include "host_api/host_api.h"

#include <QString>

#include <memory>
#include <stdexcept>

namespace services {

// A platform service's failure, with a finished Greek message.
class ServiceError : public std::runtime_error {
public:
    explicit ServiceError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Each service interface names itself with a static `serviceName`.
template <class Service>
Service *find(UiHostEngineRef engine)
{
    return static_cast<Service *>(UiHostEngineGetService(engine, Service::serviceName));
}

template <class Service>
void publish(UiHostPluginRegistrarRef registrar, std::unique_ptr<Service> service)
{
    UiHostPluginRegistrarPublishService(registrar, Service::serviceName, service.release(),
                                        [](void *object) { delete static_cast<Service *>(object); });
}

}  // namespace services
