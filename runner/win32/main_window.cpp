/*
 * Ties the engine's life to the window's: the engine starts at the client area's size once the
 * window exists and is dropped when the window is destroyed. In between, the controller may answer
 * a message before the base window does.
 */
#include "runner/win32/main_window_p.h"

namespace runner {

MainWindow::MainWindow(EngineProject project) : m_project(std::move(project))
{}

MainWindow::~MainWindow() = default;

bool MainWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;

    const RECT client = ClientArea();
    return StartEngineIn(*this, m_controller, m_project, client.right - client.left, client.bottom - client.top);
}

void MainWindow::OnDestroy()
{
    m_controller.reset();
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Messages sent while the window is being created arrive before there is a controller and go
    // straight to the base class.
    if (m_controller) {
        const UiHostWindowMessage offered{window, message, wparam, lparam};
        intptr_t result = 0;
        if (UiHostViewControllerHandleTopLevelWindowMessage(m_controller.get(), &offered, &result))
            return result;
        if (message == WM_FONTCHANGE)
            UiHostEngineReloadSystemFonts(UiHostViewControllerGetEngine(m_controller.get()));
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace runner
