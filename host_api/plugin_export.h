/* How a plug-in library exports its registration entry point. */
#ifndef BREVANTO_PLUGIN_EXPORT_H
#define BREVANTO_PLUGIN_EXPORT_H

#if defined(_WIN32)
#if defined(BREVANTO_PLUGIN_BUILDING)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#endif
