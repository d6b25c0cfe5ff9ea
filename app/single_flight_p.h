#pragma once

#include <QObject>
#include <QCoroTask>

#include <functional>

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

signals:
    void ran();

private:
    Work m_work;
    quint64 m_asked = 0;
    quint64 m_served = 0;
    bool m_running = false;
};

}  // namespace app
