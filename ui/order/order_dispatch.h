#pragma once

// The ways of passing an open order on, and the checks before them, as
// sequences of questions to the page's screen and calls to the central state.
// The page owns the flow; a page that goes during a wait ends every flow at its
// next step, with no dialog and no change of its own.
#include "app/app_state.h"
#include "ui/common/screen_operation.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace ui {

// What the flows ask of the page's screen.
class DispatchScreen {
public:
    virtual ~DispatchScreen() = default;
    // «Έλεγχος» or «Συνέχεια»: true for «Συνέχεια».
    virtual QCoro::Task<bool> confirmChecks(QString title, QString text) = 0;
    // «Άκυρο» or «Αποστολή κι έτσι»: true for the latter.
    virtual QCoro::Task<bool> confirmDuplicate(QString text) = 0;
    virtual QCoro::Task<> info(QString title, QString text) = 0;
    virtual void snack(QString text) = 0;
    // The answer of the tax number dialog; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askTaxNumber(QString customerName) = 0;
    // The products typed for a handed-off order; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askProducts() = 0;
    virtual QCoro::Task<bool> confirmDeleteScan() = 0;
    virtual void status(QString text) = 0;
    virtual void close() = 0;
    // The busy flag or the order changed: the page rebuilds.
    virtual void changed() = 0;
};

// What the flows ask of the central state.
class DispatchState {
public:
    virtual ~DispatchState() = default;
    virtual QString officeEmail() const = 0;
    virtual bool demoMode() const = 0;
    virtual int inactiveRows(const app::Order &order) const = 0;
    virtual QStringList missedLines(const app::Order &order) const = 0;
    virtual QCoro::Task<std::optional<app::Duplicate>> duplicateFor(std::shared_ptr<const app::Order> order) = 0;
    virtual QCoro::Task<app::SendOutcome> send(std::shared_ptr<const app::Order> order, app::SendWay way) = 0;
    virtual std::optional<QString> lastSendError() const = 0;
    virtual QString lastExportPath() const = 0;
    virtual QString afmOf(const app::Order &order) const = 0;
    virtual bool pylonRelayMode() const = 0;
    virtual QCoro::Task<QString> sendPylon(std::shared_ptr<const app::Order> order, QString taxNumber) = 0;
    virtual QCoro::Task<> addWrittenProducts(std::shared_ptr<app::Order> order, QString text) = 0;
    virtual QCoro::Task<> deleteScan(QString id) = 0;
    virtual const platform::Clock &clock() const = 0;
};

// Nine digits left after every other character is dropped; none otherwise.
std::optional<QString> taxNumberOf(const std::optional<QString> &answer);

// The Pylon reply as the page shows it: cut to 400 characters outside relay mode.
QString pylonReplyText(const QString &reply, bool relayMode);

class OrderDispatch final : public QObject {
    Q_OBJECT

public:
    // The screen and the state outlive the flow (the page owns it).
    OrderDispatch(std::shared_ptr<app::Order> order, DispatchScreen &screen, DispatchState &state,
                  QObject *parent = nullptr);

    bool busy() const { return m_operation.busy(); }

    // Every flow returns at once while another runs.
    QCoro::Task<> send(bool share = false);
    QCoro::Task<> exportFile();
    QCoro::Task<> sendPylon();
    QCoro::Task<> addWrittenProducts();
    QCoro::Task<> deleteScan();

    // The checks before passing on; title names the action.
    QCoro::Task<bool> okToGo(QString title);

private:
    QCoro::Task<bool> checked(QString title);
    QCoro::Task<bool> notDuplicate();
    QCoro::Task<> sendOrder(bool share);
    QCoro::Task<> exportOrder();
    QCoro::Task<> postToPylon();
    QCoro::Task<> addTypedProducts();
    QCoro::Task<> deleteOrderScan();
    // Shows a flow's failure in a dialog with the title, the flow busy until it closes.
    std::function<QCoro::Task<>(const base::UserError &)> failureDialog(QString greekTitle);

    std::shared_ptr<app::Order> m_order;
    DispatchScreen &m_screen;
    DispatchState &m_state;
    // Every flow is busy for its whole run, its dialogs included.
    ScreenOperation m_operation{this, [this] { m_screen.changed(); }};
};

}  // namespace ui
