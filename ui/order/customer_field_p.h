#pragma once

// The desktop order's customer field: typing lists the matching customers
// under it, each with its code, and a click or Enter chooses one.
#include "engine/customers.h"

#include <QLineEdit>

#include <functional>

class QAbstractItemView;
class QCompleter;
class QStandardItemModel;

namespace ui {

class CustomerField final : public QLineEdit {
public:
    using Suggest = std::function<QList<engine::Customer>(const QString &text)>;
    using Choose = std::function<void(const engine::Customer &)>;

    CustomerField(Suggest suggest, Choose choose, QWidget *parent = nullptr);

    // Opens the list for the field's text, the first suggestion highlighted.
    void showSuggestions();
    QAbstractItemView *suggestionList() const;

private:
    Suggest m_suggest;
    QList<engine::Customer> m_suggested;
    QStandardItemModel *m_model;
    QCompleter *m_completer;
};

}  // namespace ui
