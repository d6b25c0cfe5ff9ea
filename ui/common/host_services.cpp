/*
 * Holds one application-wide function and calls it afresh on each request, caching nothing, so
 * that services published late are still found.
 */
#include "ui/common/host_services.h"

namespace ui {

namespace {

std::function<app::DispatchServices()> &lookup()
{
    static std::function<app::DispatchServices()> shared;
    return shared;
}

}  // namespace

void setDispatchServicesLookup(std::function<app::DispatchServices()> found)
{
    lookup() = std::move(found);
}

app::DispatchServices dispatchServices()
{
    return lookup() ? lookup()() : app::DispatchServices{};
}

}  // namespace ui
