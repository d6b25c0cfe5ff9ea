#pragma once

// The open order's rows as the desktop table's model. An edit redraws its own
// row; only a change of which rows there are resets the table.
#include "app/order.h"
#include "ui/desk_table_rules.h"

#include <QAbstractTableModel>

#include <memory>

namespace engine {
class Catalog;
}

namespace ui {

class DeskRowsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    DeskRowsModel(std::shared_ptr<app::Order> order, QObject *parent = nullptr);

    void setColumns(QList<DeskColumn> columns);
    const QList<DeskColumn> &columns() const { return m_columns; }
    void setCatalog(std::shared_ptr<const engine::Catalog> catalog) { m_catalog = std::move(catalog); }
    void setDark(bool dark) { m_dark = dark; }

    // Resets when the rows are others than last shown, else redraws them all.
    void follow();
    void rowChanged(quint64 id);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<app::Order> m_order;
    std::shared_ptr<const engine::Catalog> m_catalog;
    QList<DeskColumn> m_columns;
    QList<quint64> m_shownIds;
    bool m_dark = false;
};

}  // namespace ui
