// Where Qt is the window system, the runner's window, its screens and its events
// are Qt's own.
#include "runner/ui_host/native_p.h"

#include "runner/ui_host/view_p.h"

#include <QApplication>
#include <QEvent>

namespace ui_host {

bool toolkitRuns()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

UiHostNativeWindow nativeWindowOf(View &view)
{
    return &view;
}

unsigned int dpiOfMonitor(UiHostMonitor monitor)
{
    return monitor ? dpiOfScreen(*monitor) : 96;
}

bool viewHandled(View &view, const UiHostWindowMessage &message, intptr_t *result)
{
    if (!message.event || message.event->type() != QEvent::Close || view.acceptsClose())
        return false;
    message.event->ignore();
    if (result)
        *result = 0;
    return true;
}

bool handCloseToRunner(View &)
{
    return false;
}

}  // namespace ui_host
