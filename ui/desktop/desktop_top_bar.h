#pragma once

// The band above the key figures: what the screen shows and where the mail
// comes from, the search field, the days box, the only-orders chip and the
// refresh button.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class ElidedLabel;

class DesktopTopBar final : public QWidget {
    Q_OBJECT

public:
    explicit DesktopTopBar(QWidget *parent = nullptr);

    struct Look {
        QString subtitle;
        int days = 3;
        bool onlyOrders = false;
        bool loading = false;
    };
    void setLook(const Look &look);

    QLineEdit *search() const { return m_search; }
    QPushButton *days() const { return m_days; }
    QPushButton *onlyOrders() const { return m_onlyOrders; }
    QPushButton *refresh() const { return m_refresh; }
    ElidedLabel *subtitle() const { return m_subtitle; }

signals:
    void searchChanged(QString text);
    void daysChosen(int days);
    void onlyOrdersToggled(bool on);
    void refreshClicked();

private:
    void openDaysMenu();

    QLabel *m_title;
    ElidedLabel *m_subtitle;
    QLineEdit *m_search;
    QPushButton *m_days;
    QPushButton *m_onlyOrders;
    QPushButton *m_refresh;
    int m_current = 3;
};

}  // namespace ui
