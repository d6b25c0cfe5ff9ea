#pragma once

#include "host_api/host_api.h"

namespace runner {

// Registers the five platform plug-ins with a running engine.
void RegisterAllPlugins(UiHostEngineRef engine);

}  // namespace runner
