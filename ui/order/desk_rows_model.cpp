/*
 * Serves the table from a private copy of the order's rows, so what the view reads changes in
 * follow() and not while the order is being edited. After an edit follow() has to run: it compares
 * the live rows with the copy, then resets the model or signals the rows that differ. data() works
 * from that copy, the columns and the brightness, and leaves the wording of cells and titles to
 * the table rules.
 */
#include "ui/order/desk_rows_model_p.h"

#include "engine/row.h"
#include "ui/common/meaning_colors.h"
#include "ui/common/tooltips.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace ui {

namespace {

constexpr qsizetype tooltipFrom = 10;

// Order counts too: two swapped rows make the lists differ, and so do lists of unequal length.
bool sameIds(const QList<engine::Row> &a, const QList<engine::Row> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const engine::Row &x, const engine::Row &y) { return x.id == y.id; });
}

// Has to cover each row field that data() turns into text, weight or colour; one left out would
// change without a redraw. The id is absent because follow() has matched the ids first.
bool sameShown(const engine::Row &a, const engine::Row &b)
{
    return a.src == b.src && a.code == b.code && a.name == b.name && a.qty == b.qty && a.unit == b.unit
           && a.how == b.how && a.score == b.score && a.piecesPerBox == b.piecesPerBox && a.pieces == b.pieces
           && a.boxes == b.boxes;
}

}  // namespace

// The copy is taken from m_order, as the parameter has been moved from by then; this relies on
// m_order being declared before m_shown.
DeskRowsModel::DeskRowsModel(std::shared_ptr<app::Order> order, QObject *parent)
    : QAbstractTableModel(parent)
    , m_order(std::move(order))
    , m_shown(m_order->rows)
{}

void DeskRowsModel::setColumns(QList<DeskColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void DeskRowsModel::follow()
{
    const QList<engine::Row> &rows = m_order->rows;
    if (!sameIds(rows, m_shown)) {
        beginResetModel();
        m_shown = rows;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!sameShown(rows[i], m_shown[i])) {
            // Updated before the signal, since a view may call data() while handling it.
            m_shown[i] = rows[i];
            emit dataChanged(index(int(i), 0), index(int(i), columnCount() - 1));
        }
    }
}

void DeskRowsModel::redrawAll()
{
    // Without rows or columns the last index would be -1, so that signal is left out.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int DeskRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int DeskRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DeskRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const engine::Row &row = m_shown[index.row()];
    const DeskColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(column.kind, row);
    case Qt::ToolTipRole: {
        const QString text = cellText(column.kind, row);
        return text.trimmed().size() >= tooltipFrom ? plainToolTipText(text) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | (column.right ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole: {
        QFont font;
        if (column.kind == DeskColumnKind::code)
            font.setWeight(QFont::DemiBold);
        if (unitColumn(column.kind, row))
            font.setWeight(QFont::Bold);
        return font;
    }
    case Qt::BackgroundRole:
        // The test does not look at the column, so the tint spans the row; the confidence dot
        // below turns on the same threshold.
        if (row.score < engine::sureScore) {
            QColor tint = statusColors(PillKind::warn, m_brightness).tint;
            tint.setAlphaF(0.7f);
            return tint;
        }
        return {};
    case Qt::ForegroundRole: {
        const ColorScheme &scheme = colorScheme(m_brightness);
        if (column.kind == DeskColumnKind::code)
            return QColor::fromRgba(scheme.primary);
        if (column.kind == DeskColumnKind::mailText)
            return QColor::fromRgba(scheme.onSurfaceVariant);
        return {};
    }
    case Qt::DecorationRole:
        if (column.kind == DeskColumnKind::confidence)
            return statusColors(row.score < engine::sureScore ? PillKind::warn : PillKind::ok, m_brightness).mark;
        return {};
    default:
        return {};
    }
}

QVariant DeskRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return headerText(m_columns[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | (m_columns[section].right ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

}  // namespace ui
