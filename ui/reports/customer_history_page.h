#pragma once

// What this installation knows of one customer from the orders it passed on:
// how often and when the customer orders, what the customer usually takes and
// lacked last time, and the recent orders with their items. Built once, when
// the page opens.
#include "app/stats/customer_history.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace app {
class AppState;
}

namespace ui {

class CustomerPage final : public QWidget {
    Q_OBJECT

public:
    CustomerPage(app::AppState &state, QString name, QString code, QWidget *parent = nullptr);

    // Pushes a new page over the stack that holds the context.
    static void open(QWidget *context, app::AppState &state, const QString &name, const QString &code);

    bool loaded() const { return m_history.has_value(); }
    const std::optional<app::CustomerHistory> &history() const { return m_history; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    app::AppState &m_state;
    QString m_name;
    QString m_code;
    std::optional<app::CustomerHistory> m_history;
    std::optional<bool> m_laidOutSideBySide;
    QSet<QString> m_expanded;  // ids of the orders opened to their items

    QStackedLayout *m_body;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_back;
    QLabel *m_empty;
    QVBoxLayout *m_content;
};

}  // namespace ui
