#pragma once

// The touch screens' catalog search: a full page that gives the chosen item.
#include "engine/catalog.h"
#include "ui/common/page_stack.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;

namespace ui {

class CatalogSearch;

class ItemPicker final : public ResultPage<engine::Item> {
    Q_OBJECT

public:
    static constexpr qsizetype listed = 60;

    ItemPicker(std::shared_ptr<const engine::Catalog> catalog, const QString &query, QWidget *parent = nullptr);

    // Pushes the picker over the context's page stack; the item tapped, none
    // when the page closed otherwise (or there is no stack).
    static QCoro::Task<std::optional<engine::Item>> open(QWidget *context,
                                                         std::shared_ptr<const engine::Catalog> catalog, QString query);

private:
    void showResults();

    CatalogSearch *m_search;
    QLineEdit *m_field;
    QListWidget *m_list;
};

}  // namespace ui
