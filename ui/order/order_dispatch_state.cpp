#include "ui/order/order_dispatch_state_p.h"

#include "platform/errors.h"
#include "platform/lifetime_guard.h"
#include "ui/common/screen_slots.h"
#include "ui/order/order_page_rules.h"

namespace ui {

namespace {

// The slot's own operation, or a refusal when it is still empty.
template <typename Slot>
const Slot &filled(const Slot &slot)
{
    if (!slot)
        throw platform::AppError(QStringLiteral("Η λειτουργία δεν είναι ακόμα διαθέσιμη."));
    return slot;
}

// The order has left once the way it went completes: its edits up to the start
// of the way are no longer pending; one the clerk makes meanwhile still is, so
// the order is taken as it stood when it set out. The state's own guard waits,
// since the page that started the way may be gone by then.
template <typename Result>
QCoro::Task<Result> passedOnAfter(app::AppState *state, app::Order setOut, QCoro::Task<Result> leaving)
{
    const platform::Guard guard(state);
    Result result = co_await guard(std::move(leaving));
    state->keptOrders().passedOn(setOut);
    co_return result;
}

}  // namespace

QString AppDispatchState::officeEmail() const
{
    return m_state.settings().officeEmail;
}

bool AppDispatchState::demoMode() const
{
    return m_state.demoMode();
}

int AppDispatchState::inactiveRows(const app::Order &order) const
{
    return int(std::count_if(order.rows.cbegin(), order.rows.cend(),
                             [this](const engine::Row &row) { return m_state.isInactive(row); }));
}

QStringList AppDispatchState::missedLines(const app::Order &order) const
{
    return ui::missedLines(order, [this](const QString &line) { return m_state.looksMissing(line); });
}

QCoro::Task<std::optional<app::Duplicate>> AppDispatchState::duplicateFor(std::shared_ptr<const app::Order> order)
{
    return m_state.duplicateFor(std::move(order));
}

QCoro::Task<app::SendOutcome> AppDispatchState::send(std::shared_ptr<const app::Order> order, app::SendWay way)
{
    app::Order setOut = *order;
    QCoro::Task<app::SendOutcome> sending = m_state.send(std::move(order), way, m_services);
    return passedOnAfter(&m_state, std::move(setOut), std::move(sending));
}

std::optional<QString> AppDispatchState::lastSendError() const
{
    return m_state.lastSendError();
}

QString AppDispatchState::lastExportPath() const
{
    return m_state.lastExportPath();
}

QString AppDispatchState::afmOf(const app::Order &order) const
{
    return m_state.afmOf(order);
}

bool AppDispatchState::pylonRelayMode() const
{
    return m_state.pylonBridge();
}

QCoro::Task<QString> AppDispatchState::sendPylon(std::shared_ptr<const app::Order> order, QString taxNumber)
{
    app::Order setOut = *order;
    QCoro::Task<QString> posting = m_state.sendPylon(std::move(order), std::move(taxNumber));
    return passedOnAfter(&m_state, std::move(setOut), std::move(posting));
}

QCoro::Task<> AppDispatchState::addWrittenProducts(std::shared_ptr<app::Order> order, QString text)
{
    return filled(screenSlots().writeHandOffProducts)(m_state, std::move(order), std::move(text));
}

QCoro::Task<> AppDispatchState::deleteScan(QString id)
{
    return m_state.deleteScan(std::move(id));
}

const platform::Clock &AppDispatchState::clock() const
{
    return m_state.clock();
}

}  // namespace ui
