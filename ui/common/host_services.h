#pragma once

// The host's services that the screens hand files to. The plug-ins publish
// them only after the application has started, so they are looked up when a
// screen needs them.
#include "app/system/export_files.h"

#include <functional>

namespace ui {

void setDispatchServicesLookup(std::function<app::DispatchServices()> lookup);
// None of them until a lookup is set (tests, and a host without plug-ins).
app::DispatchServices dispatchServices();

}  // namespace ui
