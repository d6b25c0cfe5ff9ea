#pragma once

// The new-order sheet of the phone and tablet homes: its entries over a bottom
// sheet, the ways they start with the state's operations and this device's
// pickers, and the dialog that says how to turn photo reading on.
#include "ui/touch/new_order_ways_p.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace app {
class AppState;
}

namespace ui {

// The ways, their pickers and messages over the page; open shows a new scan.
NewOrderWays *newOrderWays(app::AppState &state, QWidget *page, std::function<void(QString id)> open, QObject *parent);

// The chosen entry's way; none when the sheet was dismissed.
QCoro::Task<std::optional<OrderWay>> chooseOrderWay(QWidget *context, bool isDesktop);

// "Ανάγνωση φωτογραφιών": why photos cannot be read yet, with the way to the settings.
void explainAiReading(QWidget *context, app::AppState &state);

// A photo from the camera or the gallery; none when nothing was chosen. This
// system has no camera to offer, which the camera says (UserError).
QCoro::Task<std::optional<QByteArray>> pickImage(QWidget *context, bool camera);

}  // namespace ui
