#pragma once

#include "runner/engine_project_p.h"
#include "runner/engine_view_p.h"
#include "runner/win32/win32_window_p.h"

namespace runner {

// The program's window, filled with the UI engine's view of the application. The
// engine sees every message first; the window appears once the engine has drawn
// its first frame.
class MainWindow : public Win32Window {
public:
    explicit MainWindow(EngineProject project);
    ~MainWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    EngineProject m_project;
    ViewController m_controller;
};

}  // namespace runner
