#pragma once

// The phone and tablet layouts of the order page: the order as line cards,
// each opening the line editor in a bottom sheet, with the customer, the
// chips, the missed-lines card and the buttons that pass the order on.
#include "app/app_state.h"
#include "ui/order/mail_pane_rules.h"
#include "ui/order/touch_order_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ui {

class ElidedLabel;
class MailPane;
class OrderPage;
class Pill;
class TapFrame;

class TouchOrderView final : public QWidget {
    Q_OBJECT

public:
    struct PageButtons {
        QWidget *delivery;
        QWidget *history;
        QPushButton *send;
        QPushButton *pylon;
        QPushButton *writeProducts;
        QPushButton *deleteScan;
    };

    // changed: a change of the page's own, after which the page rebuilds.
    TouchOrderView(app::AppState &state, std::shared_ptr<app::Order> order, OrderPage &page, TouchLayout layout,
                   PageButtons buttons, std::function<void()> changed, QWidget *parent = nullptr);

    void refresh();
    bool reanalysing() const { return m_reanalysing; }

    // The operations of the layouts' controls.
    void edit(quint64 rowId);
    void addRow();
    void pickCustomer();
    void showEmail();
    void missTap(const QString &line);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // On the phone the page takes the focus as it shows, so that its way back
    // answers the keys at once.
    void showEvent(QShowEvent *event) override;

private:
    void buildPhone();
    void buildTablet();
    QPushButton *iconButton(const QString &objectName, const QString &tooltipLabel);
    void buildCustomerCard();
    void buildMissCard();
    QWidget *chipsLine();
    void fillCards();
    void fillNotes();
    void applyIcons();
    TabletFit tabletFitNow() const;
    // Rows take no edits while a re-analysis replaces them or the order is passed on.
    bool editable() const;

    QCoro::Task<> runEdit(quint64 rowId);
    QCoro::Task<> runAddRow();
    QCoro::Task<> runPickCustomer();
    QCoro::Task<> runMissTap(QString line);

    app::AppState &m_state;
    std::shared_ptr<app::Order> m_order;
    OrderPage &m_page;
    TouchLayout m_layout;
    PageButtons m_buttons;
    std::function<void()> m_changed;
    bool m_reanalysing = false;
    QList<PaneLine> m_lines;

    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    QPushButton *m_back = nullptr;
    QPushButton *m_assistant;
    QPushButton *m_email;
    QPushButton *m_share;
    QPushButton *m_add;
    TapFrame *m_customer;
    QLabel *m_customerMark;
    QLabel *m_customerTitle;
    QLabel *m_customerSubtitle;
    QLabel *m_customerChevron;
    QLabel *m_count = nullptr;
    Pill *m_sure;
    Pill *m_toCheck;
    QVBoxLayout *m_notes;
    TapFrame *m_miss;
    QLabel *m_missIcon;
    QLabel *m_missTitle;
    QLabel *m_missSubtitle;
    QLabel *m_missPlus;
    QVBoxLayout *m_cards;
    QLabel *m_empty = nullptr;
    QScrollArea *m_rowsScroll = nullptr;
    QFrame *m_card = nullptr;
    QHBoxLayout *m_header = nullptr;
    QVBoxLayout *m_body = nullptr;
    QHBoxLayout *m_secondary = nullptr;
    QBoxLayout *m_bar = nullptr;
    TabletFit m_fit;
    MailPane *m_pane = nullptr;
};

}  // namespace ui
