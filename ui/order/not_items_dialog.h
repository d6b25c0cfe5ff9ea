#pragma once

#include <QCoroTask>

class QWidget;

namespace app {
class AppState;
}

namespace ui {

// The mail lines marked as not an item, each of which can be unmarked again;
// completes when the dialog is closed.
QCoro::Task<> showNotItems(QWidget *context, app::AppState &state);

}  // namespace ui
