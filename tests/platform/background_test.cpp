/*
 * Checks what becomes of coroutines that finish on a later turn of the event loop. Two are started
 * in the background and dropped, and a longer awaited pause then keeps the loop turning while they
 * end. The failing one is also awaited directly, to see its exception come out.
 */
#include "platform/background.h"
#include "platform/errors.h"

#include "tests/support/coro.h"

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> failLater(std::shared_ptr<bool> reached)
{
    QTimer timer;
    timer.start(5ms);
    co_await timer;
    *reached = true;
    throw platform::UpdateError(QStringLiteral("Ο έλεγχος ενημέρωσης απέτυχε."));
}

QCoro::Task<int> answerLater(std::shared_ptr<int> seen)
{
    QTimer timer;
    timer.start(5ms);
    co_await timer;
    *seen = 7;
    co_return 7;
}

QCoro::Task<> pauseOnTimer(std::chrono::milliseconds length)
{
    QTimer timer;
    timer.start(length);
    co_await timer;
}

}  // namespace

TEST(Background, UpkeepRunsOnAndItsFailureIsDropped)
{
    auto failed = std::make_shared<bool>(false);
    auto answered = std::make_shared<int>(0);
    platform::runInBackground(failLater(failed));
    platform::runInBackground(answerLater(answered));
    // Ten times the helpers' 5 ms, so both have resumed before the flags are read.
    testsupport::runTask(pauseOnTimer(50ms));
    EXPECT_TRUE(*failed);
    EXPECT_EQ(*answered, 7);
}

TEST(Background, OurErrorsKeepTheirTypeThroughCoAwait)
{
    auto reached = std::make_shared<bool>(false);
    EXPECT_THROW(testsupport::runTask(failLater(reached)), platform::UpdateError);
}
