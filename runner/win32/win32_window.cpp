/*
 * Wraps one top-level window and the child that fills it. Create() places and creates the window,
 * then calls OnCreate(), where a derived class sets up its content. Windows delivers messages to
 * the static WindowProc, which finds the object through the pointer stored in the window and
 * forwards to the virtual HandleMessage(). Destruction can start from Destroy() or from the
 * system's WM_DESTROY, and both paths run the same cleanup. The window class is shared by the
 * process and tied to the count of live objects.
 */
#include "runner/win32/win32_window_p.h"

#include "host_api/host_api.h"
#include "runner/win32/resource_ids_p.h"
#include "runner/win32/system_theme_p.h"
#include "runner/window_rules_p.h"

namespace runner {

namespace {

// Process-wide: the class lives as long as some window object does.
int liveWindows = 0;
bool classRegistered = false;

const wchar_t *registeredWindowClass(WNDPROC windowProc)
{
    if (!classRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(APP_ICON_ID));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = runnerWindowClass;
        RegisterClassW(&windowClass);
        classRegistered = true;
    }
    return runnerWindowClass;
}

void unregisterWindowClass()
{
    UnregisterClassW(runnerWindowClass, nullptr);
    classRegistered = false;
}

// The title bar and borders scale with the monitor where Windows offers it (10
// and later); elsewhere only the client area does.
void enableNonClientDpiScaling(HWND window)
{
    // Looked up at run time, because a direct import would keep the program from loading on a
    // Windows version that lacks the function.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingCall = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScalingCall>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

// The monitor less its task bars, in the system's pixels; the window's frame
// counts into its size here.
WindowBounds workAreaOf(HMONITOR monitor)
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // If the monitor cannot be queried, the whole primary screen stands in for the work area.
    if (!GetMonitorInfoW(monitor, &info))
        return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT &work = info.rcWork;
    return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

void fill(HWND child, const RECT &area)
{
    MoveWindow(child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

}  // namespace

Win32Window::Win32Window()
{
    ++liveWindows;
}

Win32Window::~Win32Window()
{
    // Counted down first, so that Destroy() sees zero for the last object and drops the class. The
    // derived part is already gone here, so the virtual calls reach only this class's versions.
    --liveWindows;
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, POINT origin, SIZE size)
{
    // A second Create() on the same object replaces the earlier window.
    Destroy();
    const wchar_t *windowClass = registeredWindowClass(WindowProc);
    const HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    // Scale first, then fit: the work area is in physical pixels, so the wanted bounds must be too
    // before they are compared.
    const WindowBounds bounds = FittedWindowBounds(
        ScaledWindowBounds(origin.x, origin.y, size.cx, size.cy, UiHostGetDpiForMonitor(monitor)), workAreaOf(monitor));
    // The last argument comes back in WM_NCCREATE, which is handled before this call returns;
    // m_window is therefore already set when OnCreate() runs.
    HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, bounds.x, bounds.y, bounds.width,
                                  bounds.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return OnCreate();
}

void Win32Window::Destroy()
{
    // Runs before DestroyWindow so that a derived class can release its content while the window
    // still exists. It can run more than once for one window, so overrides must tolerate having
    // nothing left to release.
    OnDestroy();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    // The child went with the window.
    m_child = nullptr;
    if (liveWindows == 0)
        unregisterWindowClass();
}

void Win32Window::Show()
{
    ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::SetContent(HWND child)
{
    m_child = child;
    // Parent first, then size: the area is in client coordinates of the new parent.
    SetParent(child, m_window);
    fill(child, ClientArea());
    SetFocus(child);
}

void Win32Window::SetQuitOnClose(bool quitOnClose)
{
    m_quitOnClose = quitOnClose;
}

RECT Win32Window::ClientArea() const
{
    RECT area{};
    GetClientRect(m_window, &area);
    return area;
}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto *self = static_cast<Win32Window *>(reinterpret_cast<CREATESTRUCTW *>(lparam)->lpCreateParams);
        // From here on, messages find their object. The few that precede WM_NCCREATE see a null
        // pointer and get the default handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The system is already destroying the window; clearing the handle keeps Destroy() from
        // calling DestroyWindow on it again.
        m_window = nullptr;
        Destroy();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows suggests a rectangle already scaled for the new DPI. Taking it over leads to
        // WM_SIZE when the size changes, and that resizes the child.
        const RECT *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // WM_SIZE can arrive before SetContent(), when there is no child to resize.
        if (m_child)
            fill(m_child, ClientArea());
        return 0;
    case WM_ACTIVATE:
        if (m_child)
            SetFocus(m_child);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnCreate()
{
    return true;
}

void Win32Window::OnDestroy()
{}

}  // namespace runner
