/* The entry that the application library exports for the UI engine host.
 *
 * The host calls it once, on the UI thread, while the view controller is being
 * created: the view exists but is not on the screen yet, and the platform plug-ins
 * register their services only after the entry has returned, so look services up
 * (UiHostEngineGetService) when they are needed, not in the entry.
 *
 * Everything the application makes for the session belongs under `body` in the
 * QObject tree: the host destroys the view, and with it the body, before it shuts
 * the engine and its services down.
 *
 * Every close of the window is offered to `body` first as a close event: one
 * that the application ignores leaves the window open. The application closes
 * the window itself by closing `body->window()`, on every system. */
#ifndef BREVANTO_APP_ENTRY_H
#define BREVANTO_APP_ENTRY_H

#include "host_api/host_api.h"

#if defined(_WIN32)
#define APP_ENTRY_EXPORT __declspec(dllexport)
#else
#define APP_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    UiHostEngineRef engine;
    void *body;              /* QWidget*: the view's content area, for the application to fill */
    const char *assets_path; /* absolute, UTF-8 */
    int argc;                /* the program's arguments after its name, UTF-8, unchanged */
    const char *const *argv;
} UiHostAppStart;

/* 0 when the application has started; anything else fails the view's creation. */
typedef int (*UiHostAppEntry)(const UiHostAppStart *start);

/* The symbol the host looks for when the engine names no entry point. */
#define UI_HOST_DEFAULT_APP_ENTRY "brevanto_app_main"

APP_ENTRY_EXPORT int brevanto_app_main(const UiHostAppStart *start);

#ifdef __cplusplus
}
#endif

#endif
