/*
 * Connects the platform plug-ins to the engine, one call for each. StartEngineIn runs this before
 * the view enters the window and before it asks for the first frame.
 */
#include "runner/plugin_registrant.h"

#include "runner/plugins/file_dialogs/file_dialogs_plugin.h"
#include "runner/plugins/secure_storage/secure_storage_plugin.h"
#include "runner/plugins/share_sheet/share_sheet_plugin.h"
#include "runner/plugins/speech_recognition/speech_recognition_plugin.h"
#include "runner/plugins/url_launcher/url_launcher_plugin.h"

namespace runner {

void RegisterAllPlugins(UiHostEngineRef engine)
{
    // The registrar is looked up by name, so the constant and the function in a call must belong
    // to the same plug-in.
    FileDialogsPluginRegisterWithRegistrar(UiHostEngineGetPluginRegistrar(engine, FILE_DIALOGS_PLUGIN_NAME));
    SecureStoragePluginRegisterWithRegistrar(UiHostEngineGetPluginRegistrar(engine, SECURE_STORAGE_PLUGIN_NAME));
    ShareSheetPluginRegisterWithRegistrar(UiHostEngineGetPluginRegistrar(engine, SHARE_SHEET_PLUGIN_NAME));
    SpeechRecognitionPluginRegisterWithRegistrar(
        UiHostEngineGetPluginRegistrar(engine, SPEECH_RECOGNITION_PLUGIN_NAME));
    UrlLauncherPluginRegisterWithRegistrar(UiHostEngineGetPluginRegistrar(engine, URL_LAUNCHER_PLUGIN_NAME));
}

}  // namespace runner
