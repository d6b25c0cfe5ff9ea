#include "app/storage/shared_job_p.h"
#include "app/system/single_flight_p.h"
#include "platform/errors.h"

#include "tests/support/coro.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace app;
using testsupport::runTask;

namespace {

QCoro::Task<QString> afterAWhile(int *started, bool fail)
{
    ++*started;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(30);
    co_await qCoro(&timer, &QTimer::timeout);
    if (fail)
        throw platform::AppError(QStringLiteral("όχι"));
    co_return QStringLiteral("αποτέλεσμα");
}

QCoro::Task<> onlyTheFirstWaits(int *runs)
{
    if (++*runs == 1) {
        int started = 0;
        co_await afterAWhile(&started, false);
    }
}

}  // namespace

// A caller during a run joins it and gets the same result, each its own copy;
// a failure reaches every caller; a call after the end starts anew.
TEST(SingleFlight, CallersDuringARunShareItsOutcome)
{
    SharedJob<QString> flight;
    int started = 0;
    auto first = flight.run([&started] { return afterAWhile(&started, false); });
    auto second = flight.run([&started] { return afterAWhile(&started, false); });
    EXPECT_TRUE(flight.running());
    EXPECT_EQ(runTask(std::move(second)), QStringLiteral("αποτέλεσμα"));
    EXPECT_EQ(runTask(std::move(first)), QStringLiteral("αποτέλεσμα"));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(flight.running());

    auto failing = flight.run([&started] { return afterAWhile(&started, true); });
    auto joining = flight.run([&started] { return afterAWhile(&started, false); });
    EXPECT_THROW(runTask(std::move(joining)), platform::AppError);
    EXPECT_THROW(runTask(std::move(failing)), platform::AppError);
    EXPECT_EQ(started, 2);
}

// A call during a run waits for the next run, which may end without waiting
// for anything, right after the first: each waiter is woken once, by its run.
TEST(SingleFlight, CallsDuringARunAreServedByTheNextEvenWhenItEndsAtOnce)
{
    int runs = 0;
    SingleFlight flight([&runs] { return onlyTheFirstWaits(&runs); });
    auto first = flight.run();
    auto second = flight.run();
    auto third = flight.run();
    EXPECT_TRUE(flight.running());
    runTask(std::move(third));
    EXPECT_EQ(runs, 2);
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_FALSE(flight.running());
    // Let any late wake-up arrive.
    int waits = 0;
    runTask(afterAWhile(&waits, false));
    runTask(flight.run());
    EXPECT_EQ(runs, 3);
}
