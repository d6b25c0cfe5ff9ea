#include "ui/common/host_services.h"

namespace ui {

namespace {

std::function<app::HandOnServices()> &lookup()
{
    static std::function<app::HandOnServices()> shared;
    return shared;
}

}  // namespace

void setHandOnServicesLookup(std::function<app::HandOnServices()> found)
{
    lookup() = std::move(found);
}

app::HandOnServices handOnServices()
{
    return lookup() ? lookup()() : app::HandOnServices{};
}

}  // namespace ui
