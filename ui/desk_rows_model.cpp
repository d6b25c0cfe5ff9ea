/*
 * Serves an order's rows to a table view, working out texts and looks cell by cell on request.
 * Cell values are read live from the shared order, while the row count comes from m_shownIds, the
 * ids last announced to the view. After an edit the two may differ until follow or rowChanged
 * runs; both compare the ids, then either reset the model or report changed cells. The order
 * pointer must not be null, as the constructor reads its rows.
 */
#include "ui/desk_rows_model_p.h"

#include "app/translation.h"
#include "engine/catalog.h"
#include "engine/row.h"
#include "ui/mail_pane_rules.h"
#include "ui/tooltips.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace ui {

namespace {

constexpr qsizetype tooltipFrom = 10;

QList<quint64> idsOf(const QList<engine::Row> &rows)
{
    QList<quint64> ids;
    ids.reserve(rows.size());
    for (const engine::Row &row : rows)
        ids << row.id;
    return ids;
}

QPixmap confidenceDot(QRgb color)
{
    // The pixmap has 16 x 16 real pixels at ratio 2, so the painter below works in 8 x 8 logical
    // units. A new QPixmap holds undefined pixels, hence the transparent fill before drawing.
    QPixmap dot(QSize(8, 8) * 2);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color));
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return dot;
}

}  // namespace

DeskRowsModel::DeskRowsModel(std::shared_ptr<app::Order> order, QObject *parent)
    : QAbstractTableModel(parent)
    , m_order(std::move(order))
    , m_shownIds(idsOf(m_order->rows))
{}

void DeskRowsModel::setColumns(QList<DeskColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

// The full redraw also brings a new catalog or dark flag to the screen, since their setters emit
// nothing.
void DeskRowsModel::follow()
{
    QList<quint64> ids = idsOf(m_order->rows);
    if (ids != m_shownIds) {
        // The order has already changed here, but rowCount still gives the old count until
        // m_shownIds is replaced between the begin and end calls, as views expect of a reset.
        beginResetModel();
        m_shownIds = std::move(ids);
        endResetModel();
        return;
    }
    if (!m_shownIds.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DeskRowsModel::rowChanged(quint64 id)
{
    const qsizetype at = m_shownIds.indexOf(id);
    // One row can be redrawn alone only while the shown ids match the order's, because then
    // position at is the same row in both. An unknown id or a differing list goes to follow.
    if (at < 0 || idsOf(m_order->rows) != m_shownIds) {
        follow();
        return;
    }
    emit dataChanged(index(int(at), 0), index(int(at), columnCount() - 1));
}

int DeskRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shownIds.size());
}

int DeskRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DeskRowsModel::data(const QModelIndex &index, int role) const
{
    // The order may have lost rows since the last follow, so a row the view still counts can lie
    // past the end of the live list.
    if (!index.isValid() || index.row() >= m_order->rows.size())
        return {};
    const engine::Row &row = m_order->rows[index.row()];
    const DeskColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        QString text = cellText(column.kind, row);
        const engine::Item *item =
            m_catalog && column.kind == DeskColumnKind::name ? m_catalog->byCode(row.code) : nullptr;
        if (item && !item->active())
            text += QStringLiteral("  · ") + app::i18n::tr(QStringLiteral("ανενεργό"));
        return text;
    }
    case Qt::ToolTipRole: {
        const QString text = cellText(column.kind, row);
        // The length is measured without outer blanks: 9 characters give no tooltip, 10 do. An
        // invalid QVariant tells the view there is none.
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
        // The same threshold colours the confidence dot below, so a tinted row and its dot agree.
        if (row.score < engine::sureScore) {
            QColor tint = QColor::fromRgba(
                statusColors(LineStatus::check, m_dark ? Brightness::dark : Brightness::light)->background);
            tint.setAlphaF(0.7f);
            return tint;
        }
        return {};
    case Qt::ForegroundRole: {
        const ColorScheme &scheme = colorScheme(m_dark ? Brightness::dark : Brightness::light);
        if (column.kind == DeskColumnKind::code)
            return QColor::fromRgba(scheme.primary);
        if (column.kind == DeskColumnKind::mailText)
            return QColor::fromRgba(scheme.onSurfaceVariant);
        return {};
    }
    case Qt::DecorationRole:
        if (column.kind == DeskColumnKind::confidence)
            return confidenceDot(row.score < engine::sureScore ? 0xFFF79009 : 0xFF12B76A);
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
