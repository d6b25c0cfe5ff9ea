#pragma once

// The open order's rows as the desktop table's model. An edit redraws only the
// rows whose shown values changed; only a change of which rows there are
// resets the table.
#include "app/orders/order.h"
#include "ui/common/theme_colors.h"
#include "ui/order/desk_table_rules.h"

#include <QAbstractTableModel>

#include <memory>

namespace ui {

class DeskRowsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    DeskRowsModel(std::shared_ptr<app::Order> order, QObject *parent = nullptr);

    void setColumns(QList<DeskColumn> columns);
    const QList<DeskColumn> &columns() const { return m_columns; }
    void setBrightness(Brightness brightness) { m_brightness = brightness; }

    // Resets when the rows are others than last shown, else redraws the rows
    // that differ from what was last shown.
    void follow();
    // Every cell and title again, as after a change of language.
    void redrawAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<app::Order> m_order;
    QList<DeskColumn> m_columns;
    QList<engine::Row> m_shown;
    Brightness m_brightness = Brightness::light;
};

}  // namespace ui
