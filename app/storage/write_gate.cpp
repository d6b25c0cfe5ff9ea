/*
 * Counts the writers inside and lets one closer in when that count is zero. enter() and close()
 * test their condition, sleep in moved() while it fails and test again once woken, since another
 * waiter may have come first; leaving a Pass updates the state and wakes them.
 */
#include "app/storage/write_gate_p.h"

#include "platform/lifetime_guard.h"

#include <QCoroSignal>

namespace app {

WriteGate::Pass &WriteGate::Pass::operator=(Pass &&other) noexcept
{
    if (this != &other) {
        leave();
        m_gate = std::exchange(other.m_gate, nullptr);
        m_closing = other.m_closing;
    }
    return *this;
}

void WriteGate::Pass::leave()
{
    // Cleared before use, so leaving twice counts once.
    WriteGate *gate = std::exchange(m_gate, nullptr);
    if (!gate)
        return;
    if (m_closing)
        gate->m_closed = false;
    else
        --gate->m_inside;
    gate->wakeAll();
}

QCoro::Task<> WriteGate::moved()
{
    const auto landing = std::make_shared<JobLanding>();
    m_waiting.push_back(landing);
    co_await qCoro(landing.get(), &JobLanding::landed);
}

void WriteGate::wakeAll()
{
    for (const std::shared_ptr<JobLanding> &waiting : std::exchange(m_waiting, {}))
        emit waiting->landed();
}

QCoro::Task<WriteGate::Pass> WriteGate::enter()
{
    const platform::Guard guard(this);
    while (m_closed) {
        QCoro::Task<> waiting = moved();
        co_await guard(std::move(waiting));
    }
    ++m_inside;
    co_return Pass(this, false);
}

QCoro::Task<WriteGate::Pass> WriteGate::close()
{
    const platform::Guard guard(this);
    while (m_closed || m_inside > 0) {
        QCoro::Task<> waiting = moved();
        co_await guard(std::move(waiting));
    }
    m_closed = true;
    co_return Pass(this, true);
}

}  // namespace app
