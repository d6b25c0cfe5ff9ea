#pragma once

#include <QCoroTask>

#include <utility>

namespace platform {

// Lets an upkeep coroutine (a silent check, a status flush) run on without
// anyone awaiting it. Nobody waits for its result, so its failure is dropped.
void runInBackground(QCoro::Task<> task);

template <typename T>
void runInBackground(QCoro::Task<T> task)
{
    runInBackground([](QCoro::Task<T> valued) -> QCoro::Task<> { co_await std::move(valued); }(std::move(task)));
}

}  // namespace platform
