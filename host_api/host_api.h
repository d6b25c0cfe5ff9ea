/* The UI engine host: the C interface between the runner, the application library
 * and the platform plug-ins. Plain C types and opaque handles only, so that the
 * Windows runner and the Linux runner use the same calls.
 *
 * What crosses it from the system has the system's own type:
 *   native window    HWND on Windows; the QWidget of the window elsewhere
 *   monitor          HMONITOR on Windows; the QScreen elsewhere
 *   window message   the window procedure's arguments on Windows; the QEvent elsewhere
 *
 * Every call belongs to the process's UI thread. */
#ifndef BREVANTO_UI_HOST_API_H
#define BREVANTO_UI_HOST_API_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(UI_HOST_BUILDING)
#define UI_HOST_EXPORT __declspec(dllexport)
#else
#define UI_HOST_EXPORT __declspec(dllimport)
#endif
/* Paths are what the system's file calls take: UTF-16 on Windows, UTF-8 elsewhere. */
typedef wchar_t UiHostPathChar;
/* The handles as <windows.h> declares them (STRICT, its default), without it here. */
typedef struct HWND__ *UiHostNativeWindow;
typedef struct HMONITOR__ *UiHostMonitor;
#else
#define UI_HOST_EXPORT __attribute__((visibility("default")))
typedef char UiHostPathChar;
#ifdef __cplusplus
class QEvent;
class QScreen;
class QWidget;
typedef QWidget *UiHostNativeWindow;
typedef QScreen *UiHostMonitor;
typedef QEvent *UiHostEvent;
#else
typedef struct QWidget *UiHostNativeWindow;
typedef struct QScreen *UiHostMonitor;
typedef struct QEvent *UiHostEvent;
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UiHostEngine *UiHostEngineRef;
typedef struct UiHostViewController *UiHostViewControllerRef;
typedef struct UiHostView *UiHostViewRef;
typedef struct UiHostPluginRegistrar *UiHostPluginRegistrarRef;

/* What an engine is started with. Relative paths are resolved against the folder
 * of the program file, not the working directory. */
typedef struct {
    const UiHostPathChar *assets_path;      /* the application's assets folder */
    const UiHostPathChar *icu_data_path;    /* not needed where the toolkit uses the system's ICU */
    const UiHostPathChar *app_library_path; /* the compiled application */
    const char *entry_point;                /* NULL or "": the application's default entry */
    int entry_argc;                         /* UTF-8 arguments handed to the entry unchanged */
    const char *const *entry_argv;
} UiHostEngineProperties;

/* A top-level window message offered to the engine before the window handles it. */
#if defined(_WIN32)
typedef struct {
    UiHostNativeWindow window; /* the window procedure's arguments */
    unsigned int message;
    uintptr_t wparam;
    intptr_t lparam;
} UiHostWindowMessage;
#else
typedef struct {
    UiHostNativeWindow window; /* the window the event is for */
    UiHostEvent event;
} UiHostWindowMessage;
#endif

typedef void (*UiHostFrameCallback)(void *user_data);
typedef void (*UiHostServiceDestructor)(void *service);

/* Engine. Creation copies the properties; NULL when they are unusable or the
 * toolkit is not running. The Linux runner runs the toolkit itself; the Windows
 * runner has none, so there the host starts it with the first call that needs it. */
UI_HOST_EXPORT UiHostEngineRef UiHostEngineCreate(const UiHostEngineProperties *properties);
/* Loads the application library and finds its entry; false (with the reason on the
 * standard error stream) when it cannot. Running twice is harmless. */
UI_HOST_EXPORT bool UiHostEngineRun(UiHostEngineRef engine);
/* Only for an engine that no view controller has taken over. */
UI_HOST_EXPORT void UiHostEngineDestroy(UiHostEngineRef engine);
/* The registrar a plug-in publishes its services through; NULL while the engine does
 * not run. The engine keeps the registrar. */
UI_HOST_EXPORT UiHostPluginRegistrarRef UiHostEngineGetPluginRegistrar(UiHostEngineRef engine, const char *plugin_name);
/* A published service by name, NULL when none is. */
UI_HOST_EXPORT void *UiHostEngineGetService(UiHostEngineRef engine, const char *service_name);
/* Called once, after the next frame of the engine's view has been drawn. */
UI_HOST_EXPORT void UiHostEngineSetNextFrameCallback(UiHostEngineRef engine, UiHostFrameCallback callback,
                                                     void *user_data);
/* Picks up fonts installed since the start and lays the text out again. */
UI_HOST_EXPORT void UiHostEngineReloadSystemFonts(UiHostEngineRef engine);

/* View controller: takes the engine over (running it when it does not run yet),
 * creates its view of width x height physical pixels and starts the application
 * in it. NULL when any of that fails; the engine is then released. */
UI_HOST_EXPORT UiHostViewControllerRef UiHostViewControllerCreate(int width, int height, UiHostEngineRef engine);
/* Destroys the view, then shuts the engine down with its services. */
UI_HOST_EXPORT void UiHostViewControllerDestroy(UiHostViewControllerRef controller);
UI_HOST_EXPORT UiHostEngineRef UiHostViewControllerGetEngine(UiHostViewControllerRef controller);
UI_HOST_EXPORT UiHostViewRef UiHostViewControllerGetView(UiHostViewControllerRef controller);
/* Draws a frame now, also while the view is not on the screen yet. */
UI_HOST_EXPORT void UiHostViewControllerForceRedraw(UiHostViewControllerRef controller);
/* True when the engine handled the message; *result then holds its answer. */
UI_HOST_EXPORT bool UiHostViewControllerHandleTopLevelWindowMessage(UiHostViewControllerRef controller,
                                                                    const UiHostWindowMessage *message,
                                                                    intptr_t *result);

/* The view's own window, for the runner to take in as its window's content. On
 * Windows a child window, hidden until the runner's window is shown. */
UI_HOST_EXPORT UiHostNativeWindow UiHostViewGetNativeWindow(UiHostViewRef view);

/* Makes the host's own standard output and error streams write to where the
 * process's standard streams now lead (after the runner gave the process a
 * console), with nothing written before lost. */
UI_HOST_EXPORT void UiHostResyncOutputStreams(void);

/* Dots per inch of a monitor, as the toolkit scales the screen it is; 96 means no
 * scaling, and so does a monitor the toolkit does not know. */
UI_HOST_EXPORT unsigned int UiHostGetDpiForMonitor(UiHostMonitor monitor);

/* The registrar's engine owns the service from now on and calls destroy (when not
 * NULL) at shut-down. A second service of the same name replaces the first. */
UI_HOST_EXPORT void UiHostPluginRegistrarPublishService(UiHostPluginRegistrarRef registrar, const char *service_name,
                                                        void *service, UiHostServiceDestructor destroy);

#ifdef __cplusplus
}
#endif

#endif
