/*
 * Numbers the calls: the first caller runs the work in a loop, while later callers wait for the
 * signal until their own number is served.
 */
#include "app/single_flight_p.h"

#include <QCoroSignal>
#include <QPointer>

#include <utility>

namespace app {

SingleFlight::SingleFlight(Work work, QObject *parent) : QObject(parent), m_work(std::move(work))
{}

QCoro::Task<> SingleFlight::run()
{
    const QPointer<SingleFlight> self(this);
    const quint64 call = ++m_asked;
    if (m_running) {
        while (m_served < call) {
            co_await qCoro(this, &SingleFlight::ran);
            if (!self)
                co_return;
        }
        co_return;
    }
    m_running = true;
    while (m_served < m_asked) {
        // Taken before the work starts: calls 2 and 3 made during run 1 stay unserved and share
        // the next run.
        const quint64 serving = m_asked;
        try {
            auto working = m_work();
            co_await std::move(working);
        } catch (...) {}
        if (!self)
            co_return;
        m_served = serving;
        emit ran();
        if (!self)
            co_return;
    }
    m_running = false;
}

}  // namespace app
