/*
 * Ties the engine's life to the window: creation starts it, destruction releases it, and messages
 * in between pass through it.
 */
#include "runner/main_window_p.h"

namespace runner {

MainWindow::MainWindow(EngineProject project) : m_project(std::move(project))
{}

MainWindow::~MainWindow() = default;

bool MainWindow::OnCreate()
{
    if (!QtWindow::OnCreate())
        return false;

    // Read only after the base class has succeeded, so the view starts at the window's client
    // size.
    const QSize client = ClientArea();
    return StartEngineIn(*this, m_controller, m_project, client.width(), client.height());
}

void MainWindow::OnDestroy()
{
    m_controller.reset();
}

bool MainWindow::HandleMessage(QWidget *window, QEvent *event)
{
    // Without a controller, before the start or after OnDestroy(), messages go straight to the
    // base class.
    if (m_controller) {
        const UiHostWindowMessage message{window, event};
        intptr_t result = 0;
        if (UiHostViewControllerHandleTopLevelWindowMessage(m_controller.get(), &message, &result))
            return true;
    }
    return QtWindow::HandleMessage(window, event);
}

}  // namespace runner
