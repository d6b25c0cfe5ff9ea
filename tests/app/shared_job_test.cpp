#include "app/shared_job_p.h"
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
