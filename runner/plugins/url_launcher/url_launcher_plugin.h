/* Plug-in: opening addresses and new mails in the mail program. */
#ifndef BREVANTO_URL_LAUNCHER_PLUGIN_H
#define BREVANTO_URL_LAUNCHER_PLUGIN_H

#include "runner/plugins/plugin_export.h"
#include "runner/ui_host/host_api.h"

#define URL_LAUNCHER_PLUGIN_NAME "UrlLauncherPlugin"

#ifdef __cplusplus
extern "C" {
#endif

PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
