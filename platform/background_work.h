#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// Runs the job on a worker thread of the pool and awaits it without blocking the
// event loop. What the job throws reaches the awaiting coroutine as it was thrown
// (QtConcurrent on its own would wrap it in QUnhandledException).
//
// Qt hands the task to the pool thread by means ThreadSanitizer cannot see (Qt
// is not instrumented); the release and acquire of handOff show it that what
// the caller wrote before the start is seen by the job.
//
// g++ 12 destroys a lambda or brace-initialised temporary twice when it sits in
// the same full-expression as a co_await, so the future is named before it is
// awaited; callers name their task the same way when they pass a lambda.
template <typename Job>
QCoro::Task<std::invoke_result_t<Job>> inBackground(Job job, QThreadPool *pool = QThreadPool::globalInstance())
{
    using Result = std::invoke_result_t<Job>;
    if constexpr (std::is_void_v<Result>) {
        auto handOff = std::make_shared<std::atomic_bool>();
        auto task = [job = std::move(job), handOff]() mutable {
            handOff->load(std::memory_order_acquire);
            try {
                job();
            } catch (...) {
                return std::current_exception();
            }
            return std::exception_ptr();
        };
        handOff->store(true, std::memory_order_release);
        auto running = QtConcurrent::run(pool, std::move(task));
        const std::exception_ptr failure = co_await running;
        if (failure)
            std::rethrow_exception(failure);
    } else {
        struct Outcome {
            std::optional<Result> value;
            std::exception_ptr failure;
        };
        // Shared, because awaiting a future copies its result: a large value
        // (a parsed document, a built one) would be copied on the UI thread.
        auto handOff = std::make_shared<std::atomic_bool>();
        auto task = [job = std::move(job), handOff]() mutable {
            handOff->load(std::memory_order_acquire);
            auto done = std::make_shared<Outcome>();
            try {
                done->value.emplace(job());
            } catch (...) {
                done->failure = std::current_exception();
            }
            return done;
        };
        handOff->store(true, std::memory_order_release);
        auto running = QtConcurrent::run(pool, std::move(task));
        const std::shared_ptr<Outcome> outcome = co_await running;
        if (outcome->failure)
            std::rethrow_exception(outcome->failure);
        co_return std::move(*outcome->value);
    }
}

// A worker thread of its own that runs jobs one at a time, in the order in which
// they were queued.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();  // waits for the jobs already queued
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    template <typename Job>
    QCoro::Task<std::invoke_result_t<Job>> run(Job job)
    {
        return inBackground(std::move(job), &m_pool);
    }

private:
    QThreadPool m_pool;
};

}  // namespace platform
