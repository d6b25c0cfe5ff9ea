#pragma once

// A full page that filters a list of customers and gives the chosen one, and
// the repeat of a customer's last order that starts from it.
#include "engine/customers.h"
#include "ui/common/page_stack.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;

namespace app {
class AppState;
}

namespace ui {

class CustomerPicker final : public ResultPage<engine::Customer> {
    Q_OBJECT

public:
    // The second line of a customer; none shows its code.
    using Subtitle = std::function<std::optional<QString>(const engine::Customer &)>;

    CustomerPicker(QList<engine::Customer> customers, Subtitle subtitle, QString hint, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<engine::Customer>> open(QWidget *context, QList<engine::Customer> customers,
                                                             Subtitle subtitle, QString hint);

private:
    void showMatches();

    QList<engine::Customer> m_customers;
    Subtitle m_subtitle;
    QList<qsizetype> m_shown;
    QLineEdit *m_field;
    QListWidget *m_list;
};

// Lets the clerk choose a customer whose last order left from here and makes
// its repeat entry; the new entry's id, none when nothing was made.
QCoro::Task<std::optional<QString>> pickRepeat(QWidget *context, app::AppState &state);

}  // namespace ui
