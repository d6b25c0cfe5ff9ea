#pragma once

#include "host_api/host_api.h"
#include "runner/engine_project_p.h"
#include "runner/plugin_registrant.h"

#include <memory>

namespace runner {

struct ViewControllerRelease {
    void operator()(UiHostViewControllerRef controller) const { UiHostViewControllerDestroy(controller); }
};
using ViewController = std::unique_ptr<UiHostViewController, ViewControllerRelease>;

// A view of width x height physical pixels on a new engine started from the
// project. Empty, with "Failed to create view controller." on the standard error
// stream, when the engine or its view cannot be made.
ViewController CreateViewController(const EngineProject &project, int width, int height);

// Starts the engine in a window of either form: its view, with the plug-ins
// registered, becomes the window's content, and the window shows itself on the
// engine's next frame. The controller is set before the view enters the window,
// so the engine sees the window's messages from then on. False when the view
// cannot be made.
template <typename Window>
bool StartEngineIn(Window &window, ViewController &controller, const EngineProject &project, int width, int height)
{
    controller = CreateViewController(project, width, height);
    if (!controller)
        return false;
    UiHostEngineRef engine = UiHostViewControllerGetEngine(controller.get());
    RegisterAllPlugins(engine);
    window.SetContent(UiHostViewGetNativeWindow(UiHostViewControllerGetView(controller.get())));
    UiHostEngineSetNextFrameCallback(
        engine, [](void *shown) { static_cast<Window *>(shown)->Show(); }, &window);
    // The engine may have drawn before the callback was set; a new frame shows the window.
    UiHostViewControllerForceRedraw(controller.get());
    return true;
}

}  // namespace runner
