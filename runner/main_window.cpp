#include "runner/main_window_p.h"

#include <QEvent>

namespace runner {

MainWindow::MainWindow(EngineProject project) : m_project(std::move(project))
{}

MainWindow::~MainWindow() = default;

bool MainWindow::OnCreate()
{
    if (!QtWindow::OnCreate())
        return false;

    const QSize client = ClientArea();
    return StartEngineIn<QWidget *>(*this, m_controller, m_project, client.width(), client.height());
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
