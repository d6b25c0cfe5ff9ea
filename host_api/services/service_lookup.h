#pragma once

#include "base/user_error.h"
#include "host_api/host_api.h"

#include <QString>

#include <memory>

namespace services {

// A platform service's failure.
class ServiceError : public base::UserError {
public:
    using UserError::UserError;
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
