#include "app/system/single_flight_p.h"

#include <QCoroSignal>
#include <QPointer>

#include <utility>

namespace app {

SingleFlight::SingleFlight(Work work, QObject *parent) : QObject(parent), m_work(std::move(work))
{}

QCoro::Task<> SingleFlight::run()
{
    if (m_running) {
        m_asked = true;
        const std::shared_ptr<JobLanding> landing = m_nextLanding;
        co_await qCoro(landing.get(), &JobLanding::landed);
        co_return;
    }
    const QPointer<SingleFlight> self(this);
    m_running = true;
    m_asked = true;
    while (m_asked) {
        m_asked = false;
        const std::shared_ptr<JobLanding> landing = std::exchange(m_nextLanding, std::make_shared<JobLanding>());
        try {
            auto working = m_work();
            co_await std::move(working);
        } catch (...) {}
        emit landing->landed();
        if (!self)
            co_return;
    }
    m_running = false;
}

}  // namespace app
