// One of the five plug-ins for the Windows runner's tests: its registration entry
// (named by the real plug-in's header) logs the call and publishes a service
// under the plug-in's label. Built once per plug-in with PLUGIN_HEADER,
// PLUGIN_ENTRY and PLUGIN_LABEL set.
#include PLUGIN_HEADER

#include "stand_in_log.h"

void PLUGIN_ENTRY(UiHostPluginRegistrarRef registrar)
{
    stand_in::log(std::string("plugin ") + PLUGIN_LABEL + (registrar ? "" : " without a registrar"));
    UiHostPluginRegistrarPublishService(registrar, PLUGIN_LABEL, nullptr, nullptr);
}
