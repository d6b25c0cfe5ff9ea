#include "runner/main_window_p.h"

#include "runner/plugin_registrant.h"

#include <QEvent>

#include <iostream>

namespace runner {

MainWindow::MainWindow(EngineProject project) : m_project(std::move(project))
{}

MainWindow::~MainWindow() = default;

bool MainWindow::OnCreate()
{
    if (!QtWindow::OnCreate())
        return false;

    std::vector<const char *> argv;
    argv.reserve(m_project.entryArguments.size());
    for (const std::string &argument : m_project.entryArguments)
        argv.push_back(argument.c_str());
    const UiHostEngineProperties properties{m_project.assetsPath.c_str(),     m_project.icuDataPath.c_str(),
                                            m_project.appLibraryPath.c_str(), m_project.entryPoint.c_str(),
                                            static_cast<int>(argv.size()),    argv.data()};

    const QSize client = ClientArea();
    m_controller.reset(UiHostViewControllerCreate(client.width(), client.height(), UiHostEngineCreate(&properties)));
    if (!m_controller || !UiHostViewControllerGetEngine(m_controller.get())
        || !UiHostViewControllerGetView(m_controller.get())) {
        std::cerr << "Failed to create view controller." << std::endl;
        return false;
    }
    UiHostEngineRef engine = UiHostViewControllerGetEngine(m_controller.get());
    RegisterAllPlugins(engine);
    SetContent(static_cast<QWidget *>(UiHostViewGetNativeWindow(UiHostViewControllerGetView(m_controller.get()))));
    UiHostEngineSetNextFrameCallback(
        engine, [](void *window) { static_cast<MainWindow *>(window)->Show(); }, this);
    // The engine may have drawn before the callback was set; a new frame shows the window.
    UiHostViewControllerForceRedraw(m_controller.get());
    return true;
}

void MainWindow::OnDestroy()
{
    m_controller.reset();
}

bool MainWindow::HandleMessage(QWidget *window, QEvent *event)
{
    if (m_controller) {
        const UiHostWindowMessage message{window, static_cast<unsigned int>(event->type()), 0,
                                          reinterpret_cast<intptr_t>(event)};
        intptr_t result = 0;
        if (UiHostViewControllerHandleTopLevelWindowMessage(m_controller.get(), &message, &result))
            return true;
    }
    return QtWindow::HandleMessage(window, event);
}

}  // namespace runner
