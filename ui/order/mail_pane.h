#pragma once

// The read message beside the desktop table, line by line in the colour of
// what became of each line.
#include "app/app_state.h"
#include "ui/order/mail_pane_rules.h"

#include <QDateTime>
#include <QFrame>

class QLabel;
class QListWidget;

namespace ui {

class MailPane final : public QFrame {
    Q_OBJECT

public:
    MailPane(const app::AppState &state, const app::Order &order, QWidget *parent = nullptr);

    // The lines, their statuses or the selected row changed: only the lines
    // whose look changed are redrawn.
    void show(const QList<PaneLine> &lines, std::optional<quint64> selected);
    void retranslate();
    // The lines, which the keyboard walks with the arrows and opens with Enter
    // or Space as a click would.
    QWidget *lines() const;

signals:
    void lineClicked(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const app::AppState &m_state;
    QDateTime m_date;
    QString m_fromEmail;
    QLabel *m_detail;
    QListWidget *m_list;
    QList<QLabel *> m_legend;
};

}  // namespace ui
