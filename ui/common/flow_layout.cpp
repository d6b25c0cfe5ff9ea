/*
 * Lays items from left to right at their size hints and starts a new line when the next would pass
 * the right edge. heightForWidth runs arrange to measure and setGeometry runs it to place, so both
 * follow the same line breaks. The layout owns its items until takeAt hands one to the caller.
 */
#include "ui/common/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace ui {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items << item;
}

void FlowLayout::insertWidget(int position, QWidget *widget)
{
    addChildWidget(widget);
    m_items.insert(std::clamp<qsizetype>(position, 0, m_items.size()), new QWidgetItem(widget));
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    // As wide as the widest item, as high as a single line of them.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    QList<QLayoutItem *> line;
    // Items of a line are centred on its height, as in a row of chips.
    const auto finishLine = [&] {
        if (place) {
            for (QLayoutItem *item : line) {
                const QRect at = item->geometry();
                item->setGeometry(QRect(QPoint(at.x(), y + (lineHeight - at.height()) / 2), at.size()));
            }
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // right() is x + width - 1, hence the + 1. In a width of 100 with a gap of 8, items of 40
        // and 50 end at 98 and share a line; 40 and 60 would end at 108, so the second wraps. The
        // first item of a line never wraps, even when it is too wide.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            finishLine();
            x = area.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (place) {
            item->setGeometry(QRect(QPoint(x, y), size));
            line << item;
        }
        x += size.width() + m_gap;
        lineHeight = std::max(lineHeight, size.height());
    }
    // No further item follows to close the last line, so it is centred here.
    finishLine();
    const QMargins margins = contentsMargins();
    return y + lineHeight - rect.y() + margins.bottom();
}

}  // namespace ui
