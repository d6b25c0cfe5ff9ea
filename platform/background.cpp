/*
 * Starts a coroutine and swallows whatever it throws.
 */
#include "platform/background.h"

namespace platform {

namespace {

QCoro::Task<> awaitDroppingFailure(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {}
}

}  // namespace

void runInBackground(QCoro::Task<> task)
{
    // The returned task can be discarded: a QCoro coroutine starts at once and runs on without it.
    awaitDroppingFailure(std::move(task));
}

}  // namespace platform
