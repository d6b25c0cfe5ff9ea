/* Plug-in: secrets in the system's secret store. */
#ifndef BREVANTO_SECURE_STORAGE_PLUGIN_H
#define BREVANTO_SECURE_STORAGE_PLUGIN_H

#include "runner/plugins/plugin_export.h"
#include "runner/ui_host/host_api.h"

#define SECURE_STORAGE_PLUGIN_NAME "SecureStoragePlugin"

#ifdef __cplusplus
extern "C" {
#endif

PLUGIN_EXPORT void SecureStoragePluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
