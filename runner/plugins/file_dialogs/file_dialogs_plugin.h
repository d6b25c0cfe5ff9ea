/* Plug-in: file open and save dialogs, and the folder chooser. */
#ifndef BREVANTO_FILE_DIALOGS_PLUGIN_H
#define BREVANTO_FILE_DIALOGS_PLUGIN_H

#include "runner/plugins/plugin_export.h"
#include "runner/ui_host/host_api.h"

#define FILE_DIALOGS_PLUGIN_NAME "FileDialogsPlugin"

#ifdef __cplusplus
extern "C" {
#endif

PLUGIN_EXPORT void FileDialogsPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
