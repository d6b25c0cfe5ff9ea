/*
 * Edits an order's list of rows and turns dialog answers into row values, without opening any
 * dialog itself. Commands on the list name their row by id and look up its position on each call,
 * so an id that is no longer there, or no id at all, gives an empty result and changes nothing. A
 * quantity edit runs in three steps: the question fixes the unit, the answer is normalised, and
 * both are then written to the row together.
 */
#include "ui/order/desk_row_commands.h"

#include "app/storage/translation.h"
#include "engine/catalog.h"
#include "engine/row.h"
#include "ui/common/short_texts.h"

#include <algorithm>

namespace ui {

std::optional<qsizetype> positionOf(const QList<engine::Row> &rows, std::optional<RowId> id)
{
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(rows.begin(), rows.end(), [&id](const engine::Row &row) { return row.id == *id; });
    if (found == rows.end())
        return std::nullopt;
    return found - rows.begin();
}

// The pointer leads into the list itself, so it must not be kept across an insertion or removal.
engine::Row *rowOf(QList<engine::Row> &rows, std::optional<RowId> id)
{
    const std::optional<qsizetype> at = positionOf(rows, id);
    return at ? &rows[*at] : nullptr;
}

// Quantity and unit stay as they were.
void chooseItem(engine::Row &row, const engine::Item &item)
{
    row.code = item.code();
    row.name = item.name();
    row.score = 100;
    row.how = engine::how::manual;
}

RowCommandResult confirmRow(QList<engine::Row> &rows, RowId id)
{
    const std::optional<qsizetype> at = positionOf(rows, id);
    if (!at)
        return {};
    engine::Row &row = rows[*at];
    row.score = 100;
    row.how = engine::how::correction;
    const qsizetype count = rows.size();
    std::optional<RowId> next;
    // The search wraps round and leaves out the confirmed row: with 4 rows and position 2 it tries
    // 3, 0, 1.
    for (qsizetype step = 1; step < count && !next; ++step) {
        const engine::Row &candidate = rows[(*at + step) % count];
        if (candidate.score < engine::sureScore)
            next = candidate.id;
    }
    // With no row left to check, the selection moves one down, or stays put on the last row.
    if (!next)
        next = *at + 1 < count ? rows[*at + 1].id : row.id;
    return {next, row};
}

RowCommandResult deleteRow(QList<engine::Row> &rows, RowId id)
{
    const std::optional<qsizetype> at = positionOf(rows, id);
    if (!at)
        return {};
    rows.removeAt(*at);
    if (rows.isEmpty())
        return {};
    // After the removal the same position holds the following row; removing position 2 of 3
    // selects position 1, the new last row.
    return {rows[std::min(*at, rows.size() - 1)].id, std::nullopt};
}

engine::Row addedRow(const engine::Item &item)
{
    engine::Row row;
    chooseItem(row, item);
    row.qty = QStringLiteral("1");
    row.unit = engine::unitPieces;
    return row;
}

QString toggledUnit(const QString &unit)
{
    return unit == engine::unitBoxes ? engine::unitPieces : engine::unitBoxes;
}

QuantityQuestion quantityQuestion(const engine::Row &row, const std::optional<QString> &unit)
{
    QuantityQuestion question;
    question.unit = unit.value_or(row.unit);
    const bool boxes = question.unit == engine::unitBoxes;
    question.title = app::i18n::tr(boxes ? QStringLiteral("Κιβώτια") : QStringLiteral("Τεμάχια"));
    question.label = row.name + u'\n' + question.title;
    // A unit passed in takes its own count from the row, since qty is expressed in the row's
    // present unit.
    if (!unit)
        question.initial = row.qty;
    else
        question.initial = fmt(boxes ? row.boxes : row.pieces);
    return question;
}

std::optional<QString> quantityAnswer(const QString &answer)
{
    QString quantity = answer.trimmed();
    if (quantity.isEmpty())
        return std::nullopt;
    // A decimal point becomes a comma: "2.5" is stored as "2,5".
    return quantity.replace(u'.', u',');
}

void applyQuantity(engine::Row &row, const QuantityQuestion &question, const QString &quantity)
{
    row.qty = quantity;
    row.unit = question.unit;
}

QString perBoxInitial(const engine::Row &row)
{
    return row.piecesPerBox ? fmt(row.piecesPerBox) : QStringLiteral("12");
}

std::optional<int> perBoxAnswer(const QString &answer)
{
    bool whole = false;
    // The flag stays false for blank text, "2.5" or a number too large for int.
    const int pieces = answer.trimmed().toInt(&whole);
    if (!whole || pieces <= 0)
        return std::nullopt;
    return pieces;
}

bool takesPerBox(const engine::Row &row, const engine::Catalog *catalog)
{
    return catalog && catalog->byCode(row.code);
}

}  // namespace ui
