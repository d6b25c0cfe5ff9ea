// The C interface over the engine classes: handles are the objects themselves.
#include "host_api/host_api.h"

#include "runner/ui_host/engine_p.h"
#include "runner/ui_host/native_p.h"
#include "runner/ui_host/view_controller_p.h"

#include <cstdio>
#include <iostream>

using ui_host::Engine;
using ui_host::View;
using ui_host::ViewController;

namespace {

// The cast checks nothing: a handle must be null or come from toRef() and its engine must still
// live.
Engine *toEngine(UiHostEngineRef engine)
{
    return reinterpret_cast<Engine *>(engine);
}

UiHostEngineRef toRef(Engine *engine)
{
    return reinterpret_cast<UiHostEngineRef>(engine);
}

ViewController *toController(UiHostViewControllerRef controller)
{
    return reinterpret_cast<ViewController *>(controller);
}

}  // namespace

extern "C" {

UiHostEngineRef UiHostEngineCreate(const UiHostEngineProperties *properties)
{
    // Ownership passes to the caller, who either destroys the engine or hands it to a view
    // controller. Null means missing or unusable properties, or no running toolkit.
    return properties ? toRef(Engine::create(*properties).release()) : nullptr;
}

bool UiHostEngineRun(UiHostEngineRef engine)
{
    return engine && toEngine(engine)->run();
}

void UiHostEngineDestroy(UiHostEngineRef engine)
{
    // Null is harmless. An engine already given to a view controller must not be destroyed here,
    // as it would be deleted twice.
    delete toEngine(engine);
}

UiHostPluginRegistrarRef UiHostEngineGetPluginRegistrar(UiHostEngineRef engine, const char *plugin_name)
{
    // The registrar belongs to the engine and ends with it; callers must not free it.
    return engine ? toEngine(engine)->registrar(plugin_name) : nullptr;
}

void *UiHostEngineGetService(UiHostEngineRef engine, const char *service_name)
{
    // The pointer is borrowed and untyped: the caller must cast it to the type published under
    // that name, and it dies when the service is replaced or the engine ends.
    return engine ? toEngine(engine)->service(service_name) : nullptr;
}

void UiHostEngineSetNextFrameCallback(UiHostEngineRef engine, UiHostFrameCallback callback, void *user_data)
{
    if (engine)
        toEngine(engine)->setNextFrameCallback(callback, user_data);
}

void UiHostEngineReloadSystemFonts(UiHostEngineRef engine)
{
    if (engine)
        toEngine(engine)->reloadSystemFonts();
}

UiHostViewControllerRef UiHostViewControllerCreate(int width, int height, UiHostEngineRef engine)
{
    // The engine is taken over before the controller is made, so the caller loses it even when
    // creation fails and null comes back.
    std::unique_ptr<Engine> owned(toEngine(engine));
    return reinterpret_cast<UiHostViewControllerRef>(
        ViewController::create(QSize(width, height), std::move(owned)).release());
}

void UiHostViewControllerDestroy(UiHostViewControllerRef controller)
{
    delete toController(controller);
}

UiHostEngineRef UiHostViewControllerGetEngine(UiHostViewControllerRef controller)
{
    // Borrowed from the controller, so it must not go to UiHostEngineDestroy().
    return controller ? toRef(&toController(controller)->engine()) : nullptr;
}

UiHostViewRef UiHostViewControllerGetView(UiHostViewControllerRef controller)
{
    return controller ? reinterpret_cast<UiHostViewRef>(toController(controller)->view()) : nullptr;
}

void UiHostViewControllerForceRedraw(UiHostViewControllerRef controller)
{
    // A controller may have no view, so it is checked apart from the handle.
    if (controller && toController(controller)->view())
        toController(controller)->view()->forceRedraw();
}

bool UiHostViewControllerHandleTopLevelWindowMessage(UiHostViewControllerRef controller,
                                                     const UiHostWindowMessage *message, intptr_t *result)
{
    // Without a controller or a message the answer is "not handled" and result stays untouched.
    return controller && message && toController(controller)->handleTopLevelMessage(*message, result);
}

UiHostNativeWindow UiHostViewGetNativeWindow(UiHostViewRef view)
{
    return view ? ui_host::nativeWindowOf(*reinterpret_cast<View *>(view)) : nullptr;
}

void UiHostResyncOutputStreams(void)
{
    // The streams already follow the process's descriptors here: only what the
    // buffers still hold has to reach them.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

unsigned int UiHostGetDpiForMonitor(UiHostMonitor monitor)
{
    return ui_host::dpiOfMonitor(monitor);
}

void UiHostPluginRegistrarPublishService(UiHostPluginRegistrarRef registrar, const char *service_name, void *service,
                                         UiHostServiceDestructor destroy)
{
    // The service is given up by the caller in every case: with no registrar to take it, it is
    // destroyed at once instead of leaking.
    if (registrar)
        registrar->engine->publish(service_name, service, destroy);
    else if (destroy)
        destroy(service);
}

}  // extern "C"
