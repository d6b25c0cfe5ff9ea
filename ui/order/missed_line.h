#pragma once

// A mail line that looks like an item but gave no row: the clerk makes it a
// row or marks it as not an item, in every layout of the order page.
#include "base/user_error.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace app {
class AppState;
struct Order;
}  // namespace app

namespace engine {
class Item;
struct Row;
}  // namespace engine

namespace ui {

enum class MissedLineChoice { pickItem, notItem };

// The dialog titled with the line; none when it was closed without a choice.
QCoro::Task<std::optional<MissedLineChoice>> askMissedLine(QWidget *context, QString line);

// Stores the line as not an item and offers its undo in a snack; undone runs
// once the undo is stored, unless context is gone by then. A failure of
// either goes to failed while context is there; true once stored.
QCoro::Task<bool> markNotItem(QWidget *context, app::AppState &state, QString line, std::function<void()> undone,
                              std::function<void(const base::UserError &)> failed);

// The row made of the line and the item the clerk chose for it, already given
// its id and added to the order.
engine::Row addLineRow(app::AppState &state, app::Order &order, const QString &line, const engine::Item &item);

}  // namespace ui
