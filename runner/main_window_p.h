#pragma once

#include "host_api/host_api.h"
#include "runner/engine_project_p.h"
#include "runner/engine_view_p.h"
#include "runner/qt_window_p.h"

namespace runner {

// The program's window, filled with the UI engine's view of the application. It
// appears once the engine has drawn its first frame.
class MainWindow : public QtWindow {
public:
    explicit MainWindow(EngineProject project);
    ~MainWindow() override;

protected:
    bool HandleMessage(QWidget *window, QEvent *event) override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    EngineProject m_project;
    ViewController m_controller;
};

}  // namespace runner
