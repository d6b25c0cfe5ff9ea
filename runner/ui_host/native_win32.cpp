// On Windows the runner's window is a Win32 window of its own: the host starts the
// toolkit, hands the view over as a native child window, finds the screen of a
// monitor and reads the window procedure's messages.
#include "runner/ui_host/native_p.h"

#include "runner/ui_host/view_p.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QWindow>

#include <windows.h>

namespace ui_host {

namespace {

// Until the runner takes the view in, its window is the child of a hidden window of
// the host's, so that Qt itself gives it a child window's styles and nothing of it
// appears on the screen before the runner's window does.
QWindow *holder()
{
    static QWindow *const window = []() -> QWindow * {
        const HWND hidden = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        return hidden ? QWindow::fromWinId(reinterpret_cast<WId>(hidden)) : nullptr;
    }();
    return window;
}

// The runner's window is being shown: the view, its native child by now, becomes
// Qt's child of that window too (so that menus and tooltips are placed against it)
// and shows with it.
void appearIn(View &view, HWND topLevel)
{
    QWindow *viewWindow = view.windowHandle();
    if (!viewWindow || view.isVisible())
        return;
    if (viewWindow->parent() == holder()) {
        QWindow *runnerWindow = QWindow::fromWinId(reinterpret_cast<WId>(topLevel));
        viewWindow->setParent(runnerWindow);
        // The view's window goes first; the wrapper of the runner's window after it.
        QObject::connect(&view, &QObject::destroyed, runnerWindow, [runnerWindow] { delete runnerWindow; });
    }
    view.show();
}

}  // namespace

bool toolkitRuns()
{
    if (!QCoreApplication::instance()) {
        // It lives until the process ends, and the runner's message loop carries its
        // events. It takes no options: the program's arguments are the application's.
        static int argc = 1;
        static char programName[] = "Brevanto";
        static char *argv[] = {programName, nullptr};
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

UiHostNativeWindow nativeWindowOf(View &view)
{
    const auto window = reinterpret_cast<HWND>(view.winId());
    if (QWindow *viewWindow = view.windowHandle(); viewWindow && !viewWindow->parent() && holder())
        viewWindow->setParent(holder());
    return window;
}

unsigned int dpiOfMonitor(UiHostMonitor monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info) || !toolkitRuns())
        return 96;
    // Qt keeps each screen's top-left corner in the system's pixels and scales only
    // its size, so the corner tells the screen that is this monitor.
    const QPoint corner(info.rcMonitor.left, info.rcMonitor.top);
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        if (screen->geometry().topLeft() == corner)
            return dpiOfScreen(*screen);
    return 96;
}

bool viewHandled(View &view, const UiHostWindowMessage &message, intptr_t *result)
{
    switch (message.message) {
    case WM_SHOWWINDOW:
        if (message.wparam)
            appearIn(view, message.window);
        return false;
    case WM_CLOSE:
        if (view.acceptsClose())
            return false;
        if (result)
            *result = 0;
        return true;
    default:
        return false;
    }
}

bool handCloseToRunner(View &view)
{
    const auto own = reinterpret_cast<HWND>(view.winId());
    const HWND topLevel = GetAncestor(own, GA_ROOT);
    if (!topLevel || topLevel == own)
        return false;
    // The runner's window asks the view again before it goes.
    PostMessageW(topLevel, WM_CLOSE, 0, 0);
    return true;
}

}  // namespace ui_host
