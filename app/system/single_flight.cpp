#include "app/system/single_flight_p.h"

#include "platform/lifetime_guard.h"

#include <QCoroSignal>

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
    const platform::Guard guard(this);
    m_running = true;
    m_asked = true;
    while (m_asked) {
        m_asked = false;
        const std::shared_ptr<JobLanding> landing = std::exchange(m_nextLanding, std::make_shared<JobLanding>());
        // The calls waiting for this run hear of its end whatever the work
        // throws; when the job itself went meanwhile, the runs end there.
        try {
            auto working = m_work();
            co_await guard(std::move(working));
        } catch (...) {}
        emit landing->landed();
        guard.check();
    }
    m_running = false;
}

}  // namespace app
