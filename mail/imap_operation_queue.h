#pragma once

#include <QObject>

#include <coroutine>
#include <deque>
#include <utility>

namespace mail {

// Lets operations on one connection run one after another, each whole: an
// operation co_awaits turn() and holds the returned turn until it is done.
class ImapOperationQueue {
public:
    class Turn {
    public:
        explicit Turn(ImapOperationQueue *queue) : m_queue(queue) {}
        Turn(Turn &&other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}
        Turn &operator=(Turn &&) = delete;
        ~Turn();

    private:
        ImapOperationQueue *m_queue;
    };

    struct Awaiter {
        ImapOperationQueue &queue;
        bool await_ready() const noexcept { return !queue.m_busy; }
        void await_suspend(std::coroutine_handle<> waiting) { queue.m_waiting.push_back(waiting); }
        Turn await_resume() noexcept
        {
            queue.m_busy = true;
            return Turn(&queue);
        }
    };

    Awaiter turn() { return Awaiter{*this}; }

private:
    void release();

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    // Resumptions are queued on it, so a waiter never runs inside the releasing
    // operation's last step; dropped when the queue goes first.
    QObject m_context;
};

}  // namespace mail
