/* Plug-in: secrets in the system's secret store. */
#ifndef BREVANTO_SECURE_STORAGE_PLUGIN_H
#define BREVANTO_SECURE_STORAGE_PLUGIN_H

#include "host_api/plugin_export.h"
#include "host_api/host_api.h"

#define SECURE_STORAGE_PLUGIN_NAME "SecureStoragePlugin"

#ifdef __cplusplus
extern "C" {
#endif

/* The service is published into the engine behind the registrar, which then owns it; C linkage
   keeps the exported name unmangled. */
PLUGIN_EXPORT void SecureStoragePluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
