#pragma once

// The line editor of the touch layouts, in a bottom sheet: the quantity, the
// unit and the item of one row.
#include "engine/catalog.h"
#include "engine/row.h"
#include "ui/order/touch_order_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class WindowDialog;

struct RowEditorOutcome {
    RowEditorResult result;
    RowEditorState editor;
};

class RowEditor final : public QWidget {
    Q_OBJECT

public:
    RowEditor(std::shared_ptr<const engine::Catalog> catalog, const engine::Row &row, WindowDialog &sheet);

    // Opens the editor on a copy of the row over the context's window; none
    // when the sheet was dismissed.
    static QCoro::Task<std::optional<RowEditorOutcome>>
    open(QWidget *context, std::shared_ptr<const engine::Catalog> catalog, engine::Row row);

private:
    QCoro::Task<> changeItem();
    void showItem();

    std::shared_ptr<const engine::Catalog> m_catalog;
    QString m_source;
    RowEditorState m_editor;
    WindowDialog &m_sheet;
    QLabel *m_code;
    QLabel *m_name;
    QLineEdit *m_qty;
    QPushButton *m_save;
};

}  // namespace ui
