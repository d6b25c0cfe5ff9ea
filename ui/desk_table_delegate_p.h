#pragma once

// How a cell of the desktop order table is drawn: one line cut with an
// ellipsis inside its padding, the confidence dot, the to-check tint, the rule
// under a row and the selected row's frame.
#include <QStyledItemDelegate>

class QTableView;

namespace ui {

class DeskCellDelegate final : public QStyledItemDelegate {
public:
    explicit DeskCellDelegate(QTableView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTableView *m_view;
};

}  // namespace ui
