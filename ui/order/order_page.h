#pragma once

// The page of one inbox entry as an order: it opens the entry, keeps the order
// as the state's open order while it is shown, and passes it on after its checks.
#include "app/app_state.h"
#include "app/system/export_files.h"
#include "ui/order/order_dispatch.h"
#include "ui/order/order_page_rules.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace engine {
class Item;
struct Row;
}  // namespace engine

namespace ui {

class DeskOrderView;
class AppDispatchState;
class TouchOrderView;

class OrderPage final : public QWidget, private DispatchScreen {
    Q_OBJECT

public:
    struct Host {
        std::shared_ptr<app::Order> order{};  // shown at once instead of opening the entry
        std::function<void()> onClose{};
        std::function<void(QString)> onStatus{};
        bool embedded = false;
        app::DispatchServices services{};
    };

    OrderPage(app::AppState &state, mail::MailHeader mail, Host host, QWidget *parent = nullptr);
    ~OrderPage() override;

    OrderLayout layoutKind() const;
    const std::shared_ptr<app::Order> &order() const { return m_order; }
    bool busy() const { return m_dispatch && m_dispatch->busy(); }
    // The width the desktop layout asks for to show its table and the mail pane
    // without giving way; none in the other layouts and while waiting.
    std::optional<int> deskWantedWidth() const;
    // The order of the Tab key through the desktop layout; empty in the others.
    QList<QWidget *> tabChain() const;

    // The ways of passing the order on, and the removal of a scan, for the
    // layouts' buttons; nothing while another one runs.
    enum class PageAction { send, share, exportFile, pylon, writeProducts, deleteScan };
    void act(PageAction action);
    // Leaves the page: popped when pushed, else its host removes it.
    void goBack() { close(); }
    void pickDelivery();

    // After the product name of a row whose item is inactive: the pill and, when
    // the catalog has one, the link to the active alternative.
    QWidget *inactiveBadge(const engine::Row &row, QWidget *parent);
    // The active alternative of an inactive row's item, none when it has none
    // or no catalog is loaded; taking it is what the badge's link does.
    const engine::Item *alternativeOf(const engine::Row &row) const;
    void useAlternative(quint64 rowId);

    // Remembers what the row's line means for the order's customer; a failure
    // shows in a snack message.
    QCoro::Task<> learnRow(engine::Row row);

private:
    QCoro::Task<> openEntry();
    static QCoro::Task<std::shared_ptr<app::Order>> openOrder(QPointer<OrderPage> page, app::AppState *state,
                                                              mail::MailHeader entry);
    QCoro::Task<> runPickDelivery();
    QCoro::Task<> takeAlternativeOf(quint64 rowId, QString code);
    void showOrder(std::shared_ptr<app::Order> order);
    // A change of the page's own: rebuilds, and the desktop window follows.
    void pageChanged();
    void refresh();
    bool desk() const;

    // DispatchScreen
    QCoro::Task<bool> confirmChecks(QString title, QString text) override;
    QCoro::Task<bool> confirmDuplicate(QString text) override;
    QCoro::Task<> info(QString title, QString text) override;
    void snack(QString text) override;
    QCoro::Task<std::optional<QString>> askTaxNumber(QString customerName) override;
    QCoro::Task<std::optional<QString>> askProducts() override;
    QCoro::Task<bool> confirmDeleteScan() override;
    void status(QString text) override;
    void close() override;
    void changed() override { pageChanged(); }

    app::AppState &m_state;
    mail::MailHeader m_mail;
    Host m_host;
    std::shared_ptr<app::Order> m_order;
    std::optional<QString> m_error;
    std::unique_ptr<AppDispatchState> m_stateView;
    OrderDispatch *m_dispatch = nullptr;
    DeskOrderView *m_desk = nullptr;
    TouchOrderView *m_touch = nullptr;

    QStackedLayout *m_stack;
    QLabel *m_waitingTitle;
    QWidget *m_progress;
    QLabel *m_waitingText;
    QPushButton *m_delivery;
    QPushButton *m_history;
    QPushButton *m_send;
    QPushButton *m_export;
    QPushButton *m_pylon;
    QPushButton *m_writeProducts;
    QPushButton *m_deleteScan;
};

}  // namespace ui
