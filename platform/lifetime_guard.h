#pragma once

// A coroutine of a QObject (a screen, the state) outlives it when the object is
// destroyed while the coroutine waits: the program closes the screen, or ends.
// The coroutine takes the object's guard first and awaits through it, so that
// it goes on after an await only while its object lives:
//
//     const platform::Guard guard(this);
//     QCoro::Task<std::optional<QString>> reading = m_storage.secret(name);
//     const std::optional<QString> secret = co_await guard(std::move(reading));
//
// What an await yields goes into a local, never straight into a member: g++
// may name the member's object before the guard has looked, which the checked
// build reports as a use of freed memory.
//
// One object checked by hand after every await is one forgotten check away
// from a use of freed memory that no compiler catches.
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <utility>

namespace platform {

// What an await through a guard throws when its object is gone. It ends the
// coroutine and, through their own awaits, the coroutines of the same object
// that await it. It is no failure: it derives from no exception type, so the
// handlers of failures (`catch (const std::exception &)`) let it pass and no
// screen shows it. A handler that must take everything hands it on.
struct Gone {};

// What a guard awaits: a task (a signal through qCoro is one too), or an
// answer that a screen gives (a dialog's).
template <typename Awaitable>
concept GuardedAwaitable = requires(const Awaitable &awaitable)
{
    awaitable.operator co_await();
};

namespace guarded {
template <typename Awaitable>
class Await;
}  // namespace guarded

class Guard {
public:
    explicit Guard(const QObject *owner) : m_owner(owner) {}
    // The awaits refer to it: it stays where the coroutine made it.
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

    // Ends the coroutine here when the object is gone, for a point that
    // follows no await of its own.
    void check() const
    {
        if (m_owner.isNull())
            throw Gone();
    }

    // The awaitable, awaited as it is; then, before its value or its failure
    // is taken, the object is checked. A failure of work whose object is gone
    // is dropped, so that no handler of it touches the object.
    template <GuardedAwaitable Awaitable>
    guarded::Await<Awaitable> operator()(Awaitable &&awaitable) const
    {
        return guarded::Await<Awaitable>(*this, std::forward<Awaitable>(awaitable));
    }

private:
    QPointer<const QObject> m_owner;
};

namespace guarded {

// Holds what it awaits for as long as it awaits it, as a plain co_await
// would: a task moved in, or a named answer by reference. It takes the
// awaitable's own steps.
template <typename Awaitable>
class Await {
public:
    Await(const Guard &guard, Awaitable &&awaitable)
        : m_guard(guard)
        , m_awaitable(std::forward<Awaitable>(awaitable))
        , m_awaiter(std::as_const(m_awaitable).operator co_await())
    {}
    // The coroutine takes the awaiter over as it starts the await: the task
    // goes with it, and the awaiter left behind holds none.
    Await(Await &&) = default;
    Await &operator=(Await &&) = delete;

    bool await_ready() const noexcept { return m_awaiter.await_ready(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_awaiter.await_suspend(awaiting); }
    decltype(auto) await_resume()
    {
        m_guard.check();
        return m_awaiter.await_resume();
    }

private:
    using Awaiter = decltype(std::declval<const Awaitable &>().operator co_await());

    const Guard &m_guard;
    Awaitable m_awaitable;
    Awaiter m_awaiter;
};

}  // namespace guarded

}  // namespace platform
