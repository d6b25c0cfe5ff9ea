/* Plug-in: file open and save dialogs, and the folder chooser. */
#ifndef BREVANTO_FILE_DIALOGS_PLUGIN_H
#define BREVANTO_FILE_DIALOGS_PLUGIN_H

#include "host_api/plugin_export.h"
#include "host_api/host_api.h"

#define FILE_DIALOGS_PLUGIN_NAME "FileDialogsPlugin"

#ifdef __cplusplus
extern "C" {
#endif

PLUGIN_EXPORT void FileDialogsPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
