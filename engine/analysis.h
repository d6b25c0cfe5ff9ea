#pragma once

#include "engine/catalog.h"
#include "engine/learned_store.h"
#include "engine/quantity.h"
#include "engine/row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace engine {

// The rows of one order from its raw text lines. customer is the learning scope
// (a customer's name) or none. Pure and synchronous: it runs in a background
// worker on a snapshot of the store and the shared, immutable catalog.
QList<Row> analyze(const QStringList &lines, const std::optional<QString> &customer, const Catalog &catalog,
                   const Store &store, const QString &orderNo);

// The rows of an order that came from one mail line.
QList<Row> rowsOfLine(QStringView line, const QList<Row> &rows);
// The same for many lines over the same rows: the rows' sources as rowsOfLine
// compares them, prepared once, and the positions of the line's rows among them.
QStringList lineSources(const QList<Row> &rows);
QList<qsizetype> rowPositionsOfLine(QStringView line, const QStringList &sources);

}  // namespace engine
