#pragma once

// The desktop's row commands as changes of the rows and the selection, apart
// from their dialogs. A row is named by its id; a selection that names no row
// of the order counts as none.
#include "engine/row.h"

#include <QList>
#include <QString>

#include <optional>

namespace engine {
class Catalog;
class Item;
}  // namespace engine

namespace ui {

using RowId = quint64;

// The position of the row among the rows; none when it is not among them.
std::optional<qsizetype> positionOf(const QList<engine::Row> &rows, std::optional<RowId> id);
engine::Row *rowOf(QList<engine::Row> &rows, std::optional<RowId> id);

// What a command did: the selection after it and the row to learn, if any.
struct RowCommandResult {
    std::optional<RowId> selected;
    std::optional<engine::Row> learn;
};

// The chosen item replaces the row's: it is learned.
void chooseItem(engine::Row &row, const engine::Item &item);
// Score 100 as a correction; the selection moves to the next row to check
// after it (wrapping round), else to the row after it, else stays.
RowCommandResult confirmRow(QList<engine::Row> &rows, RowId id);
// The selection moves to the row now at its place, else to the new last row.
RowCommandResult deleteRow(QList<engine::Row> &rows, RowId id);
// A row added by hand: nothing from the mail, so nothing is learned.
engine::Row addedRow(const engine::Item &item);

// "ΚΙΒ" becomes "ΤΕΜ"; anything else "ΚΙΒ".
QString toggledUnit(const QString &unit);

// The quantity dialog of a row: its title, label and initial text.
struct QuantityQuestion {
    QString unit;
    QString title;
    QString label;
    QString initial;
};
// With no unit the row's own and its quantity as written; with one, the row's
// pieces or boxes.
QuantityQuestion quantityQuestion(const engine::Row &row, const std::optional<QString> &unit);
// The trimmed answer with "." as ","; none when empty.
std::optional<QString> quantityAnswer(const QString &answer);
// Applies an answered quantity in the question's unit.
void applyQuantity(engine::Row &row, const QuantityQuestion &question, const QString &quantity);

// The initial text of the pieces-per-box dialog: the row's, else 12.
QString perBoxInitial(const engine::Row &row);
// A whole number above 0; none otherwise.
std::optional<int> perBoxAnswer(const QString &answer);
// Only a row whose code names a catalog item can take pieces per box.
bool takesPerBox(const engine::Row &row, const engine::Catalog *catalog);

}  // namespace ui
