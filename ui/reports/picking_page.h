#pragma once

// The picking list of one day for the warehouse: by product or by customer,
// a tick per line set while collecting, and the list printed or saved or shared
// as a workbook. The records are read once, when the page opens.
#include "app/stats/order_stat.h"
#include "app/stats/pick_list.h"
#include "app/system/export_files.h"
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>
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

class PickLineRow;

class PickingPage final : public QWidget {
    Q_OBJECT

public:
    explicit PickingPage(app::AppState &state, app::DispatchServices services = {}, QWidget *parent = nullptr);

    // Pushes a new page over the stack that holds the context.
    static void open(QWidget *context, app::AppState &state, app::DispatchServices services = {});

    bool loaded() const { return m_records.has_value(); }
    const QDate &day() const { return m_day; }
    const app::PickDay &shown() const { return m_pick; }
    void setDay(const QDate &day);
    void setByDelivery(bool byDelivery);
    void setByCustomer(bool byCustomer);
    // Opens the date picker over the page.
    void pickDay();
    // Runs the export of the lines shown; "excel", "print" or "share".
    void exportAs(QString how);
    bool exporting() const { return m_export.busy(); }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> runPickDay();
    QCoro::Task<> runExport(QString how);
    void rebuild();
    void refreshTexts();
    void fillLines();
    bool narrow() const;
    void toggle(PickLineRow *row);

    app::AppState &m_state;
    app::DispatchServices m_services;
    std::optional<QList<app::OrderStat>> m_records;
    QDate m_day;
    bool m_byDelivery = false;
    bool m_byCustomer = false;
    ScreenOperation m_export{this, [this] { rebuild(); }};
    std::optional<bool> m_laidOutNarrow;
    QSet<QString> m_ticked;
    app::PickDay m_pick;

    QStackedLayout *m_body;
    QLabel *m_title;
    QPushButton *m_back;
    QPushButton *m_excel;
    QPushButton *m_print;
    QPushButton *m_share;
    QWidget *m_controls;
    QPushButton *m_sentDay;
    QPushButton *m_deliveryDay;
    QPushButton *m_today;
    QPushButton *m_otherDay;
    QPushButton *m_thirdDay;
    QPushButton *m_byProductChip;
    QPushButton *m_byCustomerChip;
    QLabel *m_summary;
    QLabel *m_empty;
    QVBoxLayout *m_lines;
    QLabel *m_note;
};

}  // namespace ui
