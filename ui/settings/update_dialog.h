#pragma once

// Offers a newer version and installs it on request.
#include "app/system/app_update.h"

#include <QCoroTask>

class QWidget;

namespace app {
class AppState;
}

namespace ui {

// Shows the offer over the context's window; completes when it closes. While an
// offer is shown, another is not opened beside it.
QCoro::Task<> showUpdateDialog(QWidget *context, app::AppState &state, app::AppUpdate update);

// Asks the channel now and answers with a snack message or the offer;
// completes when the user has seen the answer.
QCoro::Task<> checkAndShowUpdate(QWidget *context, app::AppState &state);

}  // namespace ui
