#pragma once

// What crosses the C interface from the system, in the system's own form:
// native_win32.cpp on Windows, native_qt.cpp where Qt is the window system.
#include "host_api/host_api.h"

#include <QScreen>
#include <QtMath>

#include <cstdint>

namespace ui_host {

class View;

// True when the toolkit runs. On Windows the host starts it with the first call
// that needs it: the Windows runner has none of its own.
bool toolkitRuns();

UiHostNativeWindow nativeWindowOf(View &view);

// As the toolkit scales the monitor's screen; 96 for a monitor it does not know.
unsigned int dpiOfMonitor(UiHostMonitor monitor);

inline unsigned int dpiOfScreen(const QScreen &screen)
{
    return static_cast<unsigned int>(qRound(96.0 * screen.devicePixelRatio()));
}

// True when the view answered the top-level window's message; *result then holds
// the answer.
bool viewHandled(View &view, const UiHostWindowMessage &message, intptr_t *result);

// The application closes its window as Qt does, by closing the view's window.
// Where that is the runner's own window of the system, the close is handed to
// it as its close button would (true); where Qt's window is the runner's, there
// is nothing to hand over (false).
bool handCloseToRunner(View &view);

}  // namespace ui_host
