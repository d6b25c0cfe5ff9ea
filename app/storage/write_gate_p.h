#pragma once

#include "app/storage/shared_job_p.h"

#include <QObject>
#include <QPointer>
#include <QCoroTask>

#include <memory>
#include <utility>
#include <vector>

namespace app {

// Lets one operation (the restore of a backup) have the state's data to itself:
// the other writers pass while the gate is open and keep it from closing while
// they are inside; closing waits until they have left, and those that come
// meanwhile wait until it opens again. A writer inside may enter again (a send
// records its statistics) without waiting.
class WriteGate : public QObject {
    Q_OBJECT

public:
    // Held while inside; leaving is dropping it.
    class Pass {
    public:
        Pass() = default;
        Pass(Pass &&other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)), m_closing(other.m_closing) {}
        Pass &operator=(Pass &&other) noexcept;
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;
        ~Pass() { leave(); }

    private:
        friend class WriteGate;
        Pass(WriteGate *gate, bool closing) : m_gate(gate), m_closing(closing) {}
        void leave();

        QPointer<WriteGate> m_gate;
        bool m_closing = false;
    };

    // Waits while the gate is closed.
    QCoro::Task<Pass> enter();
    // Waits until no one is inside and no other closing holds it, then keeps
    // everyone else out until the pass is dropped.
    QCoro::Task<Pass> close();
    bool isClosed() const { return m_closed; }

private:
    // Waits for the next change; every waiter hears of it exactly once.
    QCoro::Task<> moved();
    void wakeAll();

    int m_inside = 0;
    bool m_closed = false;
    std::vector<std::shared_ptr<JobLanding>> m_waiting;
};

}  // namespace app
