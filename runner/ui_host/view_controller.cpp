/*
 * Starts the engine, builds a view of the wanted size for it and starts the application there,
 * giving up with nullptr at the first step that fails; afterwards it passes top-level window
 * messages to the view.
 */
#include "runner/ui_host/view_controller_p.h"

#include "runner/ui_host/native_p.h"

#include <QGuiApplication>
#include <QScreen>

namespace ui_host {

std::unique_ptr<ViewController> ViewController::create(QSize physicalSize, std::unique_ptr<Engine> engine)
{
    if (!engine || physicalSize.isEmpty() || !engine->run())
        return nullptr;
    std::unique_ptr<ViewController> controller(new ViewController);
    controller->m_engine = std::move(engine);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    Engine *owner = controller->m_engine.get();
    // Qt sizes widgets in logical pixels: 1440x900 physical at a ratio of 1.5 gives 960x600.
    controller->m_view = new View((QSizeF(physicalSize) / ratio).toSize(), [owner] { owner->frameDrawn(); });
    if (!controller->m_engine->startApplication(*controller->m_view))
        return nullptr;
    return controller;
}

ViewController::~ViewController()
{
    // The view's frame callback holds a bare engine pointer, so the view must go before m_engine.
    delete m_view.data();
}

// The engine may keep the window open: a close is offered to the view first.
bool ViewController::handleTopLevelMessage(const UiHostWindowMessage &message, intptr_t *result)
{
    return m_view && viewHandled(*m_view, message, result);
}

}  // namespace ui_host
