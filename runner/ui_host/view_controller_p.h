#pragma once

#include "host_api/host_api.h"
#include "runner/ui_host/engine_p.h"
#include "runner/ui_host/view_p.h"

#include <QPointer>

#include <memory>

namespace ui_host {

// Owns the engine and its view; the view goes first, then the engine with its services.
class ViewController {
public:
    // nullptr when the engine cannot run or the application does not start in the view.
    static std::unique_ptr<ViewController> create(QSize physicalSize, std::unique_ptr<Engine> engine);
    ~ViewController();

    Engine &engine() { return *m_engine; }
    View *view() { return m_view; }

    bool handleTopLevelMessage(const UiHostWindowMessage &message, intptr_t *result);

private:
    ViewController() = default;

    std::unique_ptr<Engine> m_engine;
    QPointer<View> m_view;
};

}  // namespace ui_host
