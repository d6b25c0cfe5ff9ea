#include "runner/main_window.h"

#include "runner/plugin_registrant.h"

#include <QEvent>

#include <iostream>

namespace runner {

MainWindow::MainWindow(EngineProject project) : project_(std::move(project)) {}

MainWindow::~MainWindow() = default;

bool MainWindow::OnCreate()
{
    if (!QtWindow::OnCreate())
        return false;

    std::vector<const char *> argv;
    argv.reserve(project_.entryArguments.size());
    for (const std::string &argument : project_.entryArguments)
        argv.push_back(argument.c_str());
    const UiHostEngineProperties properties{
        project_.assetsPath.c_str(), project_.icuDataPath.c_str(), project_.appLibraryPath.c_str(),
        project_.entryPoint.c_str(), static_cast<int>(argv.size()), argv.data()};

    const QSize client = ClientArea();
    controller_.reset(UiHostViewControllerCreate(client.width(), client.height(),
                                                 UiHostEngineCreate(&properties)));
    if (!controller_ || !UiHostViewControllerGetEngine(controller_.get())
        || !UiHostViewControllerGetView(controller_.get())) {
        std::cerr << "Failed to create view controller." << std::endl;
        return false;
    }
    UiHostEngineRef engine = UiHostViewControllerGetEngine(controller_.get());
    RegisterAllPlugins(engine);
    SetContent(static_cast<QWidget *>(
        UiHostViewGetNativeWindow(UiHostViewControllerGetView(controller_.get()))));
    UiHostEngineSetNextFrameCallback(
        engine, [](void *window) { static_cast<MainWindow *>(window)->Show(); }, this);
    // The engine may have drawn before the callback was set; a new frame shows the window.
    UiHostViewControllerForceRedraw(controller_.get());
    return true;
}

void MainWindow::OnDestroy()
{
    controller_.reset();
}

bool MainWindow::HandleMessage(QWidget *window, QEvent *event)
{
    if (controller_) {
        const UiHostWindowMessage message{window, static_cast<unsigned int>(event->type()), 0,
                                          reinterpret_cast<intptr_t>(event)};
        intptr_t result = 0;
        if (UiHostViewControllerHandleTopLevelWindowMessage(controller_.get(), &message, &result))
            return true;
    }
    return QtWindow::HandleMessage(window, event);
}

}  // namespace runner
