#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QException>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace mail {

// Runs the job on a worker thread of the global pool and awaits it; what the job
// throws reaches the caller as it was thrown, not wrapped by QtConcurrent.
template <typename Job>
QCoro::Task<std::invoke_result_t<Job>> onWorker(Job job)
{
    auto running = QtConcurrent::run(std::move(job));
    try {
        co_return co_await std::move(running);
    } catch (const QUnhandledException &wrapped) {
        if (!wrapped.exception())
            throw;
        std::rethrow_exception(wrapped.exception());
    }
}

}  // namespace mail
