/* Plug-in: speech recognition. */
#ifndef BREVANTO_SPEECH_RECOGNITION_PLUGIN_H
#define BREVANTO_SPEECH_RECOGNITION_PLUGIN_H

#include "host_api/plugin_export.h"
#include "host_api/host_api.h"

#define SPEECH_RECOGNITION_PLUGIN_NAME "SpeechRecognitionPlugin"

#ifdef __cplusplus
extern "C" {
#endif

/* Publishes a recogniser whose initialize() answers false, so callers find the service and learn
   from it that they cannot listen. */
PLUGIN_EXPORT void SpeechRecognitionPluginRegisterWithRegistrar(UiHostPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
