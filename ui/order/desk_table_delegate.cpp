/*
 * Paints the order table's cells and header by hand, without calling the base classes' painting. A
 * cell is built up in layers: selection tint and frame or the model's background and a rule, then
 * the dot, then the text in what width is left. Fonts, row colours and alignment come through the
 * model's roles, while the scheme's colours follow the brightness of the widget's palette. Widths
 * are not decided here; the paddings shared with the table rules keep measured and painted widths
 * in step.
 */
#include "ui/order/desk_table_delegate_p.h"

#include "ui/common/theme_p.h"
#include "ui/order/desk_table_rules.h"

#include <QPainter>
#include <QTableView>

namespace ui {

namespace {

constexpr qreal rowSelectedFrame = 1.5;
constexpr float selectedTint = 0.16f;
// A title keeps the cells' padding on its aligned side. A left-aligned one
// stops short of its right edge; a right-aligned one may reach into the empty
// padding of its neighbour, so that the short numeric columns hold their
// titles whole.
constexpr int titleSlack = 2;
// 8 - 2 = 6 pixels: how far a right-aligned title may start to the left of its own section.
constexpr int titleReach = cellPadding - titleSlack;
constexpr int titleHeightExtra = 14;
constexpr int rowTitlePixels = 11;

}  // namespace

// The view is also the parent and so owns the delegate, which is why a plain pointer to it will
// do.
DeskCellDelegate::DeskCellDelegate(QTableView *view) : QStyledItemDelegate(view), m_view(view)
{}

void DeskCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColorScheme &scheme = colorScheme(brightnessOf(m_view->palette()));
    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = option.rect;
    // The painter is shared by the cells, so pen, brush, font and render hint must be put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QColor tint = QColor::fromRgba(scheme.primary);
        tint.setAlphaF(selectedTint);
        painter->fillRect(cell, tint);
        // The frame runs round the whole row: each cell draws its part, inset
        // so that the next row's background does not cover it.
        const qreal half = rowSelectedFrame / 2;
        // The pen is centred on its line, so half its width, 0.75, keeps it inside: in a cell 30
        // high the lines cover 0 to 1.5 and 28.5 to 30. The sides are not inset, so that
        // neighbouring cells' lines join into one.
        const QRectF frame = QRectF(cell).adjusted(0, half, 0, -half);
        painter->setPen(QPen(QColor::fromRgba(scheme.primary), rowSelectedFrame));
        painter->drawLine(frame.topLeft(), frame.topRight());
        painter->drawLine(frame.bottomLeft(), frame.bottomRight());
        if (index.column() == 0)
            painter->drawLine(frame.topLeft() + QPointF(half, 0), frame.bottomLeft() + QPointF(half, 0));
        if (index.column() == index.model()->columnCount() - 1)
            painter->drawLine(frame.topRight() - QPointF(half, 0), frame.bottomRight() - QPointF(half, 0));
    } else {
        // Read only for unselected rows, so the selection tint replaces the to-check tint instead
        // of mixing with it.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QColor>())
            painter->fillRect(cell, background.value<QColor>());
        painter->setPen(QPen(QColor::fromRgba(scheme.outlineVariant), 1));
        // QRect's bottom() and right() name the last pixel inside, so + 0.5 centres the line on
        // the lowest pixel row and + 1 reaches the cell's far edge.
        painter->drawLine(QPointF(cell.left(), cell.bottom() + 0.5), QPointF(cell.right() + 1, cell.bottom() + 0.5));
    }

    QRect content = cell.adjusted(cellPadding, 0, -cellPadding, 0);
    const QVariant dot = index.data(Qt::DecorationRole);
    if (dot.canConvert<QColor>()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(dot.value<QColor>());
        painter->drawEllipse(
            QRectF(content.left(), content.center().y() - confidenceDot / 2.0 + 0.5, confidenceDot, confidenceDot));
        // The text starts 14 pixels further in, the same space that the width calculations add for
        // the dot.
        content.setLeft(content.left() + confidenceDotSpace);
    }
    // A cell with a widget of its own (the inactive badge) shows its text there.
    if (!m_view->indexWidget(index)) {
        const QVariant font = index.data(Qt::FontRole);
        painter->setFont(font.canConvert<QFont>() ? font.value<QFont>() : option.font);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(foreground.canConvert<QColor>() ? foreground.value<QColor>()
                                                        : QColor::fromRgba(scheme.onSurface));
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        // Measured after setFont, so a bold text is cut by its bold width.
        const QString text =
            painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, content.width());
        painter->drawText(content, int(alignment | Qt::TextSingleLine), text);
    }
    painter->restore();
}

DeskHeader::DeskHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    QFont titles = font();
    titles.setPixelSize(rowTitlePixels);
    titles.setBold(true);
    titles.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    setFont(titles);
    // Fixed stops the user from dragging sections, so the widths set by code stay.
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

QSize DeskHeader::sizeHint() const
{
    return {QHeaderView::sizeHint().width(), fontMetrics().height() + titleHeightExtra};
}

void DeskHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const ColorScheme &scheme = colorScheme(brightnessOf(palette()));
    const auto alignment =
        Qt::Alignment(model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole).toInt());
    const bool right = alignment & Qt::AlignRight;
    // For a section 74 wide a right-aligned title gets 74 + 6 - 8 = 72 pixels, a left-aligned one
    // 74 - 8 - 2 = 64.
    const QRect text = rect.adjusted(right ? -titleReach : cellPadding, 0, right ? -cellPadding : -titleSlack, 0);
    painter->save();
    painter->setPen(QPen(QColor::fromRgba(scheme.outline), 1));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setFont(font());
    painter->setPen(QColor::fromRgba(scheme.onSurfaceVariant));
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    painter->drawText(text, int(alignment | Qt::TextSingleLine),
                      fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    painter->restore();
}

}  // namespace ui
