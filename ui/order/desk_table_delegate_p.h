#pragma once

// How the desktop order table is drawn. A cell: one line cut with an ellipsis
// inside its padding, the confidence dot, the to-check tint, the rule under a
// row and the selected row's frame. The header: small bold letter-spaced
// titles over a rule.
#include <QHeaderView>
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

class DeskHeader final : public QHeaderView {
public:
    explicit DeskHeader(QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

}  // namespace ui
