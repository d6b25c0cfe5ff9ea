#pragma once

#include "app/storage/shared_job_p.h"

#include <QObject>
#include <QCoroTask>

#include <functional>
#include <memory>

namespace app {

// Work that runs once at a time. A call made while it runs starts no second run
// beside it: it waits for the next run, which starts when the current one ends
// and serves every call made meanwhile. So no caller is served by a run that
// began before it asked.
class SingleFlight : public QObject {
    Q_OBJECT

public:
    // The work handles its own failures; one that escapes is dropped, so that
    // the calls waiting for it still end.
    using Work = std::function<QCoro::Task<>()>;

    explicit SingleFlight(Work work, QObject *parent = nullptr);

    QCoro::Task<> run();
    bool running() const { return m_running; }

private:
    Work m_work;
    // Where the calls made now hear that the run serving them has ended. Each
    // run lands once, so that a waiter is woken once even when runs that do
    // not wait end one after the other in the same turn of the event loop.
    std::shared_ptr<JobLanding> m_nextLanding = std::make_shared<JobLanding>();
    bool m_running = false;
    bool m_asked = false;
};

}  // namespace app
