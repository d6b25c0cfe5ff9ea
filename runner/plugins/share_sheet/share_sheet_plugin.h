/* Plug-in: the system's share sheet. */
#ifndef BREVANTO_SHARE_SHEET_PLUGIN_H
#define BREVANTO_SHARE_SHEET_PLUGIN_H

#include "host_api/plugin_export.h"
#include "host_api/host_api.h"

#define SHARE_SHEET_PLUGIN_NAME "ShareSheetPlugin"

#ifdef __cplusplus
extern "C" {
#endif

/* The service is published although it can share nothing, so callers find it and learn from
   isAvailable() to offer something else. */
PLUGIN_EXPORT void ShareSheetPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
