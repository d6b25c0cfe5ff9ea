/*
 * Declares the adapter between the order flows and the central app state. The plain const calls
 * answer at once, while the lookup, the sending and the deleting return tasks that the flows wait
 * for.
 */
#pragma once

#include "app/app_state.h"
#include "app/system/export_files.h"
#include "ui/order/order_dispatch.h"

namespace ui {

// The flows' view of the central state, with the later links from screenSlots().
class AppDispatchState final : public DispatchState {
public:
    AppDispatchState(app::AppState &state, app::DispatchServices services) : m_state(state), m_services(services) {}

    QString officeEmail() const override;
    bool demoMode() const override;
    int inactiveRows(const app::Order &order) const override;
    QStringList missedLines(const app::Order &order) const override;
    QCoro::Task<std::optional<app::Duplicate>> duplicateFor(std::shared_ptr<const app::Order> order) override;
    QCoro::Task<app::SendOutcome> send(std::shared_ptr<const app::Order> order, app::SendWay way) override;
    std::optional<QString> lastSendError() const override;
    QString lastExportPath() const override;
    QString afmOf(const app::Order &order) const override;
    bool pylonRelayMode() const override;
    QCoro::Task<QString> sendPylon(std::shared_ptr<const app::Order> order, QString taxNumber) override;
    // The one call here that takes the order as mutable; the others get it const.
    QCoro::Task<> addWrittenProducts(std::shared_ptr<app::Order> order, QString text) override;
    QCoro::Task<> deleteScan(QString id) override;
    const platform::Clock &clock() const override;

private:
    // Kept by reference, so the app state must be there as long as the flows use this object.
    app::AppState &m_state;
    app::DispatchServices m_services;
};

}  // namespace ui
