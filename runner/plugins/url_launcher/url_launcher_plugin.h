/* Plug-in: opening addresses and new mails in the mail program. */
#ifndef BREVANTO_URL_LAUNCHER_PLUGIN_H
#define BREVANTO_URL_LAUNCHER_PLUGIN_H

#include "host_api/plugin_export.h"
#include "host_api/host_api.h"

#define URL_LAUNCHER_PLUGIN_NAME "UrlLauncherPlugin"

#ifdef __cplusplus
extern "C" {
#endif

PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
