#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <utility>

namespace platform {

// Lets one coroutine sleep until the state it watches changes. The waiter is
// resumed from the event loop, never inside the handler that called wake(): that
// handler may belong to a reply or timer which the resumed coroutine deletes.
class Wakeup {
public:
    struct Awaiter {
        Wakeup &wakeup;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { wakeup.m_waiting = waiting; }
        void await_resume() const noexcept {}
    };

    // co_await it in a loop that checks the watched state first.
    Awaiter changed() { return Awaiter{*this}; }

    void wake()
    {
        if (!m_waiting)
            return;
        // Queued on a context of our own: when the owner goes first, the resumption is dropped.
        QMetaObject::invokeMethod(
            &m_context, [waiting = std::exchange(m_waiting, {})] { waiting.resume(); }, Qt::QueuedConnection);
    }

private:
    QObject m_context;
    std::coroutine_handle<> m_waiting;
};

}  // namespace platform
