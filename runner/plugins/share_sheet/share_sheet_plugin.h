/* Plug-in: the system's share sheet. */
#ifndef BREVANTO_SHARE_SHEET_PLUGIN_H
#define BREVANTO_SHARE_SHEET_PLUGIN_H

#include "runner/plugins/plugin_export.h"
#include "runner/ui_host/host_api.h"

#define SHARE_SHEET_PLUGIN_NAME "ShareSheetPlugin"

#ifdef __cplusplus
extern "C" {
#endif

PLUGIN_EXPORT void ShareSheetPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
