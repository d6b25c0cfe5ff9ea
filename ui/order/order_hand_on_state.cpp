#include "ui/order/order_hand_on_state_p.h"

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

QString StateHandOn::officeEmail() const
{
    return m_state.settings().officeEmail;
}

bool StateHandOn::demoMode() const
{
    return m_state.demoMode();
}

int StateHandOn::inactiveRows(const app::Order &order) const
{
    return int(std::count_if(order.rows.cbegin(), order.rows.cend(),
                             [this](const engine::Row &row) { return m_state.isInactive(row); }));
}

QStringList StateHandOn::missedLines(const app::Order &order) const
{
    return ui::missedLines(order, [this](const QString &line) { return m_state.looksMissing(line); });
}

QCoro::Task<std::optional<app::Duplicate>> StateHandOn::duplicateFor(std::shared_ptr<const app::Order> order)
{
    return m_state.duplicateFor(std::move(order));
}

QCoro::Task<app::SendOutcome> StateHandOn::send(std::shared_ptr<const app::Order> order, app::SendWay way)
{
    app::Order setOut = *order;
    QCoro::Task<app::SendOutcome> sending = m_state.send(std::move(order), way, m_services);
    return passedOnAfter(&m_state, std::move(setOut), std::move(sending));
}

std::optional<QString> StateHandOn::lastSendError() const
{
    return m_state.lastSendError();
}

QString StateHandOn::lastExportPath() const
{
    return m_state.lastExportPath();
}

QString StateHandOn::afmOf(const app::Order &order) const
{
    return m_state.afmOf(order);
}

bool StateHandOn::pylonRelayMode() const
{
    return m_state.pylonBridge();
}

QCoro::Task<QString> StateHandOn::sendPylon(std::shared_ptr<const app::Order> order, QString taxNumber)
{
    app::Order setOut = *order;
    QCoro::Task<QString> posting = m_state.sendPylon(std::move(order), std::move(taxNumber));
    return passedOnAfter(&m_state, std::move(setOut), std::move(posting));
}

QCoro::Task<> StateHandOn::addWrittenProducts(std::shared_ptr<app::Order> order, QString text)
{
    return filled(screenSlots().writeHandOffProducts)(m_state, std::move(order), std::move(text));
}

QCoro::Task<> StateHandOn::deleteScan(QString id)
{
    return m_state.deleteScan(std::move(id));
}

const platform::Clock &StateHandOn::clock() const
{
    return m_state.clock();
}

}  // namespace ui
