#pragma once

#include <windows.h>

#include <string>

namespace runner {

// By this class the application, and a later start, find the program's window.
inline constexpr wchar_t runnerWindowClass[] = L"APP_RUNNER_WIN32_WINDOW";

// The runner's top-level window: registers the window class runnerWindowClass,
// creates the window hidden at a place and size scaled for its monitor, follows the
// system's light or dark title bar and keeps one child filling its client area.
class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size in logical pixels; false when the window cannot be set up.
    bool Create(const std::wstring &title, POINT origin, SIZE size);
    // Unregisters the window class once no window object is left.
    void Destroy();
    void Show();
    void SetContent(HWND child);
    // Ends the thread's message loop when the window is destroyed.
    void SetQuitOnClose(bool quitOnClose);
    RECT ClientArea() const;

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    bool m_quitOnClose = false;
    HWND m_window = nullptr;
    HWND m_child = nullptr;
};

}  // namespace runner
