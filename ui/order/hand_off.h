#pragma once

// Orders handed over from the sibling field-sales app: asking for the transfer
// code, claiming it and matching its customer to one of the customer list.
#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace app {
class AppState;
}

namespace ui {

// The new entry's id, none when the user stops or the screen goes. The
// failures reach the caller, which shows them and on success opens the entry.
QCoro::Task<std::optional<QString>> importVistrel(QWidget *screen, app::AppState &state);
QCoro::Task<std::optional<QString>> importVistrelCode(QWidget *screen, app::AppState &state, QString code);

}  // namespace ui
