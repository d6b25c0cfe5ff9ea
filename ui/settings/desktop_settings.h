#pragma once

// The desktop's one dialog of every setting: a scrolling list of sections over
// held edits, which reach the settings only when saved.
#include <QCoroTask>
#include <QString>

class QWidget;

namespace app {
class AppState;
}

namespace ui {

// Opens the dialog over the context's window, scrolled to the section of the
// id (empty or unknown: the top); completes when it closes.
QCoro::Task<> showDesktopSettings(QWidget *context, app::AppState &state, QString section = {});

}  // namespace ui
