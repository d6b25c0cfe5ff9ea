#pragma once

// The answer of a dialog or a page, awaited without a nested event loop.
#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace ui {

// Shared between the screen that answers and the coroutine that awaits it. The
// screen resolves it once; a screen that goes without answering resolves it
// with none, so an awaiting coroutine never hangs. The awaiting coroutine
// resumes on the next turn of the event loop, never inside the screen's own
// handler or destructor.
template <typename T>
class Reply {
public:
    void resolve(std::optional<T> value)
    {
        if (m_state->done)
            return;
        m_state->done = true;
        m_state->value = std::move(value);
        if (m_state->waiter)
            resumeLater(m_state);
    }
    bool resolved() const { return m_state->done; }

    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->done; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
            std::optional<T> await_resume() { return std::move(state->value); }
        };
        return Awaiter{m_state};
    }

private:
    struct State {
        std::optional<T> value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    static void resumeLater(std::shared_ptr<State> state)
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [state] { state->waiter.resume(); });
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace ui
