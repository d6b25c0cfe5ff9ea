// The engine host's C interface in plain Win32, for the Windows runner's tests:
// no application runs, every call is logged, a handle that is not the system's
// own kind is logged as a fault ("not a ..."), and the probe decides when frames
// are drawn and which part fails (stand_in_protocol.h).
#include "host_api/host_api.h"

#include "stand_in_log.h"
#include "stand_in_protocol.h"

#include <shellscalingapi.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Points back to the engine that owns it through its registrars map, so it must not be used after
// that engine is gone.
struct UiHostPluginRegistrar {
    UiHostEngine *engine;
    std::string pluginName;
};

// Holds one frame callback at a time, a registrar for each plug-in name and the services published
// through them. framesHeld blocks ordinary frames until the probe's first draw command.
struct UiHostEngine {
    bool running = false;
    bool framesHeld = false;
    UiHostFrameCallback frameCallback = nullptr;
    void *frameCallbackData = nullptr;
    std::map<std::string, std::unique_ptr<UiHostPluginRegistrar>> registrars;
    std::vector<std::pair<void *, UiHostServiceDestructor>> services;

    // Runs while the registrars still exist, because members are destroyed after this body.
    // Services go in the order in which they were published; one without a destructor function is
    // skipped.
    ~UiHostEngine()
    {
        for (const auto &[service, destroy] : services)
            if (destroy)
                destroy(service);
    }
};

// Owns the engine, while the view window keeps only a raw pointer to it. The window must therefore
// be destroyed before the engine.
struct UiHostViewController {
    std::unique_ptr<UiHostEngine> engine;
    HWND view = nullptr;
};

namespace {

std::string utf8(const wchar_t *text)
{
    if (!text)
        return "(none)";
    // The length includes the closing null: "a b" gives 4, so the string gets 3 characters and the
    // second call writes its null over the string's own. A failed conversion gives 0 and an empty
    // string.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(length > 0 ? length - 1 : 0, '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), length, nullptr, nullptr);
    return converted;
}

std::wstring variable(const wchar_t *name)
{
    wchar_t value[64];
    const DWORD length = GetEnvironmentVariableW(name, value, 64);
    // A value that does not fit makes the call return the size it needs, 64 or more here, and is
    // treated like a variable that is not set.
    return length > 0 && length < 64 ? std::wstring(value, length) : std::wstring();
}

std::string hex(unsigned int value)
{
    char text[16];
    // Pads to at least four digits, so 0x1d is logged as 0x001d, the form the tests compare with.
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

UINT commandMessage()
{
    static const UINT message = RegisterWindowMessageW(stand_in::commandMessageName);
    return message;
}

// Callback and data are taken out before the call, so each registration runs once, and a callback
// that registers the next one does not have it wiped afterwards.
void drawFrame(UiHostEngine &engine)
{
    stand_in::log("frame drawn");
    const UiHostFrameCallback callback = std::exchange(engine.frameCallback, nullptr);
    if (callback)
        callback(std::exchange(engine.frameCallbackData, nullptr));
}

constexpr UINT frameMessage = WM_APP + 1;

LRESULT CALLBACK viewProc(HWND view, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null until UiHostViewControllerCreate() stores the engine, so messages sent during the
    // window's creation skip the frame handling.
    auto *engine = reinterpret_cast<UiHostEngine *>(GetWindowLongPtrW(view, GWLP_USERDATA));
    // While frames are held the message falls through and is lost, not queued. The draw command
    // below lifts the hold for good and draws one frame itself.
    if (engine && message == frameMessage && !engine->framesHeld) {
        drawFrame(*engine);
        return 0;
    }
    if (engine && message == commandMessage() && wparam == stand_in::drawFrame) {
        engine->framesHeld = false;
        drawFrame(*engine);
        return 0;
    }
    if (message == WM_SIZE) {
        stand_in::log("view size " + std::to_string(LOWORD(lparam)) + "x" + std::to_string(HIWORD(lparam)));
        return 0;
    }
    return DefWindowProcW(view, message, wparam, lparam);
}

const wchar_t *viewClass()
{
    // The initialiser of a static runs once, so the class is registered a single time however many
    // views are created.
    static const wchar_t *name = [] {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = L"BrevantoStandInView";
        RegisterClassW(&viewClass);
        return viewClass.lpszClassName;
    }();
    return name;
}

}  // namespace

extern "C" {

// Logs everything before it can fail, so a test may let the start fail and still read the
// arguments. The entry point and the arguments are joined as plain C strings and must not be null;
// the paths may be.
UiHostEngineRef UiHostEngineCreate(const UiHostEngineProperties *properties)
{
    stand_in::log("engine create assets=" + utf8(properties->assets_path) + " icu=" + utf8(properties->icu_data_path)
                  + " app=" + utf8(properties->app_library_path) + " entry=\"" + properties->entry_point
                  + "\" arguments=" + std::to_string(properties->entry_argc));
    for (int i = 0; i < properties->entry_argc; ++i)
        stand_in::log("argument \"" + std::string(properties->entry_argv[i]) + "\"");
    if (variable(stand_in::failVariable) == L"engine")
        return nullptr;
    auto *engine = new UiHostEngine;
    // Read once per engine, so changing the variable later has no effect on an engine that exists.
    engine->framesHeld = variable(stand_in::framesVariable) == L"held";
    return engine;
}

bool UiHostEngineRun(UiHostEngineRef engine)
{
    stand_in::log("engine run");
    // The single = is meant: it marks the engine as running and yields true. A null engine gives
    // false before anything is assigned.
    return engine && (engine->running = true);
}

void UiHostEngineDestroy(UiHostEngineRef engine)
{
    stand_in::log("engine destroy");
    delete engine;
}

UiHostPluginRegistrarRef UiHostEngineGetPluginRegistrar(UiHostEngineRef engine, const char *plugin_name)
{
    stand_in::log(std::string("registrar ") + plugin_name);
    if (!engine || !engine->running) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n", stderr);
        return nullptr;
    }
    // The lookup adds an empty entry for a new name, which is filled once; later requests for that
    // name get the same registrar.
    auto &registrar = engine->registrars[plugin_name];
    if (!registrar)
        registrar.reset(new UiHostPluginRegistrar{engine, plugin_name});
    return registrar.get();
}

void *UiHostEngineGetService(UiHostEngineRef engine, const char *service_name)
{
    stand_in::log(std::string("service ") + service_name);
    return nullptr;
}

void UiHostEngineSetNextFrameCallback(UiHostEngineRef engine, UiHostFrameCallback callback, void *user_data)
{
    stand_in::log("next frame callback");
    // There is one slot, so a new callback replaces one that has not run yet.
    engine->frameCallback = callback;
    engine->frameCallbackData = user_data;
}

void UiHostEngineReloadSystemFonts(UiHostEngineRef engine)
{
    stand_in::log("reload system fonts");
}

UiHostViewControllerRef UiHostViewControllerCreate(int width, int height, UiHostEngineRef engine)
{
    stand_in::log("view controller " + std::to_string(width) + "x" + std::to_string(height));
    // Takes the engine over at once, so it is deleted on each failing path too and the caller must
    // not destroy it again.
    std::unique_ptr<UiHostEngine> owned(engine);
    // The order matters: the engine is run only if nothing has failed yet, so a refused view
    // leaves no "engine run" in the log.
    if (!owned || variable(stand_in::failVariable) == L"view" || !UiHostEngineRun(engine))
        return nullptr;
    // A child without a parent until the runner takes it in.
    HWND view = CreateWindowExW(0, viewClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!view)
        return nullptr;
    // Moving the owner in the next line does not move the engine itself, so this address stays
    // valid for as long as the controller lives.
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owned.get()));
    return new UiHostViewController{std::move(owned), view};
}

void UiHostViewControllerDestroy(UiHostViewControllerRef controller)
{
    stand_in::log("view controller destroy");
    // The view goes before the engine is deleted, because viewProc may still receive messages that
    // lead it to the engine.
    if (controller)
        DestroyWindow(controller->view);
    delete controller;
}

UiHostEngineRef UiHostViewControllerGetEngine(UiHostViewControllerRef controller)
{
    return controller ? controller->engine.get() : nullptr;
}

UiHostViewRef UiHostViewControllerGetView(UiHostViewControllerRef controller)
{
    return controller ? reinterpret_cast<UiHostViewRef>(controller->view) : nullptr;
}

// Posts the frame and returns, so drawing and the runner's callback happen later, from the message
// loop, and not inside this call.
void UiHostViewControllerForceRedraw(UiHostViewControllerRef controller)
{
    stand_in::log("force redraw");
    // A frame is drawn whether or not the view is on the screen.
    PostMessageW(controller->view, frameMessage, 0, 0);
}

bool UiHostViewControllerHandleTopLevelWindowMessage(UiHostViewControllerRef controller,
                                                     const UiHostWindowMessage *message, intptr_t *result)
{
    // A bad handle adds a fault line ahead of the usual one and does not stop the message from
    // being handled.
    if (!IsWindow(message->window))
        stand_in::log("not a window handle: message " + hex(message->message));
    stand_in::log("message " + hex(message->message));
    // The result is written only for the claimed message; for others the caller's value stays
    // untouched and false tells it to go on.
    if (message->message != stand_in::claimedMessage)
        return false;
    *result = stand_in::claimedResult;
    return true;
}

UiHostNativeWindow UiHostViewGetNativeWindow(UiHostViewRef view)
{
    // The view reference is the window handle itself, cast in UiHostViewControllerGetView() and
    // cast back here.
    return reinterpret_cast<HWND>(view);
}

void UiHostResyncOutputStreams(void)
{
    stand_in::log("resync output streams");
    std::fflush(stdout);
    std::fflush(stderr);
}

unsigned int UiHostGetDpiForMonitor(UiHostMonitor monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // Used only to test the handle: a value that is no monitor is logged as a fault, and the
    // function still goes on to return a DPI.
    if (!GetMonitorInfoW(monitor, &info))
        stand_in::log("not a monitor handle");
    UINT dpiX = 96;
    UINT dpiY = 96;
    // A failed query falls back to 96, which is 100% scaling, so the caller has a usable factor.
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK)
        dpiX = 96;
    stand_in::log("monitor dpi " + std::to_string(dpiX));
    return dpiX;
}

void UiHostPluginRegistrarPublishService(UiHostPluginRegistrarRef registrar, const char *service_name, void *service,
                                         UiHostServiceDestructor destroy)
{
    stand_in::log(std::string("publish ") + service_name + " by " + (registrar ? registrar->pluginName : "nobody"));
    // The engine keeps the service and destroys it at its own end. Without a registrar nobody
    // would own it, so it is destroyed at once.
    if (registrar)
        registrar->engine->services.emplace_back(service, destroy);
    else if (destroy)
        destroy(service);
}

}  // extern "C"
