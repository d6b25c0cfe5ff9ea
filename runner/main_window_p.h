#pragma once

#include "host_api/host_api.h"
#include "runner/engine_project_p.h"
#include "runner/qt_window_p.h"

#include <memory>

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
    struct ControllerRelease {
        void operator()(UiHostViewControllerRef controller) const { UiHostViewControllerDestroy(controller); }
    };

    EngineProject m_project;
    std::unique_ptr<UiHostViewController, ControllerRelease> m_controller;
};

}  // namespace runner
