// Coroutines of objects destroyed while they wait, and of objects that live on.
// Under the address sanitizer a step on a destroyed object ends the program.
#include "platform/lifetime_guard.h"
#include "platform/errors.h"

#include "tests/support/coro.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// What the waiting coroutines wait for: the test opens it with a value.
class Gate : public QObject {
    Q_OBJECT

public:
    QCoro::Task<int> value() { return qCoro(this, &Gate::opened); }
    QCoro::Task<int> failure()
    {
        co_await qCoro(this, &Gate::opened);
        throw platform::AppError(QStringLiteral("Η εργασία απέτυχε."));
    }

signals:
    void opened(int value);
};

using Log = std::shared_ptr<QStringList>;

QCoro::Task<int> finished(int value)
{
    co_return value;
}

// An object whose coroutines write into itself after each await; the log,
// which outlives it, tells how far they went.
class Worker : public QObject {
public:
    int taken = 0;

    // The task in the statement of its await.
    QCoro::Task<int> take(Gate *gate, Log log)
    {
        const platform::Guard guard(this);
        const int value = co_await guard(gate->value());
        taken = value;
        log->append(QStringLiteral("took"));
        co_return taken;
    }

    // The task named first, as a task that takes a lambda is.
    QCoro::Task<> takeTwice(Gate *gate, Log log)
    {
        const platform::Guard guard(this);
        QCoro::Task<int> taking = take(gate, log);
        const int value = co_await guard(std::move(taking));
        taken += value;
        log->append(QStringLiteral("took twice"));
    }

    // A task that never waits: its value is there before the await.
    QCoro::Task<int> takeAtOnce(int value)
    {
        const platform::Guard guard(this);
        const int finishedValue = co_await guard(finished(value));
        taken = finishedValue;
        co_return taken;
    }

    QCoro::Task<> fail(Gate *gate, Log log)
    {
        const platform::Guard guard(this);
        // Named and awaited where it is, as a dialog's answer is.
        QCoro::Task<int> failing = gate->failure();
        try {
            co_await guard(failing);
        } catch (const std::exception &error) {
            taken = -1;
            log->append(QString::fromUtf8(error.what()));
            throw;
        }
    }
};

// A coroutine of an object that lives on, awaiting one of a worker.
QCoro::Task<> watch(QObject *watcher, Worker *worker, Gate *gate, Log log)
{
    const platform::Guard guard(watcher);
    try {
        co_await guard(worker->takeTwice(gate, log));
        log->append(QStringLiteral("watched"));
    } catch (const std::exception &) {
        log->append(QStringLiteral("failed"));
    }
}

class LifetimeGuardTest : public testing::Test {
protected:
    Gate m_gate;
    Log m_log = std::make_shared<QStringList>();
};

TEST_F(LifetimeGuardTest, WhileTheObjectLivesValuesAndFailuresComeThroughUnchanged)
{
    Worker worker;
    QCoro::Task<int> taking = worker.take(&m_gate, m_log);
    emit m_gate.opened(7);
    EXPECT_EQ(testsupport::runTask(std::move(taking)), 7);

    QObject watcher;
    QCoro::Task<> watching = watch(&watcher, &worker, &m_gate, m_log);
    emit m_gate.opened(5);
    testsupport::runTask(std::move(watching));
    EXPECT_EQ(worker.taken, 10);

    EXPECT_EQ(testsupport::runTask(worker.takeAtOnce(3)), 3);

    QCoro::Task<> failing = worker.fail(&m_gate, m_log);
    emit m_gate.opened(0);
    EXPECT_THROW(testsupport::runTask(std::move(failing)), platform::AppError);
    EXPECT_EQ(worker.taken, -1);
    EXPECT_EQ(*m_log, (QStringList{QStringLiteral("took"), QStringLiteral("took"), QStringLiteral("took twice"),
                                   QStringLiteral("watched"), QStringLiteral("Η εργασία απέτυχε.")}));
}

// The coroutine ends at the await and writes nothing into the freed object;
// the awaiting coroutine of the same object ends too; and the one of a living
// object takes the end for no failure of its own and ends with it.
TEST_F(LifetimeGuardTest, AnObjectDestroyedWhileItWaitsEndsItsCoroutinesAndTheirAwaiters)
{
    auto *worker = new Worker;
    QCoro::Task<int> taking = worker->take(&m_gate, m_log);
    QCoro::Task<> takingTwice = worker->takeTwice(&m_gate, m_log);
    QObject watcher;
    QCoro::Task<> watching = watch(&watcher, worker, &m_gate, m_log);
    delete worker;
    emit m_gate.opened(7);

    EXPECT_THROW(testsupport::runTask(std::move(taking)), platform::Gone);
    EXPECT_THROW(testsupport::runTask(std::move(takingTwice)), platform::Gone);
    EXPECT_THROW(testsupport::runTask(std::move(watching)), platform::Gone);
    EXPECT_EQ(*m_log, QStringList());
}

TEST_F(LifetimeGuardTest, TheFailureOfWorkWhoseObjectIsGoneIsDropped)
{
    auto *worker = new Worker;
    QCoro::Task<> failing = worker->fail(&m_gate, m_log);
    delete worker;
    emit m_gate.opened(0);
    EXPECT_THROW(testsupport::runTask(std::move(failing)), platform::Gone);
    EXPECT_EQ(*m_log, QStringList()) << "no handler of the failure ran";
}

TEST(LifetimeGuard, ACheckAfterNoAwaitEndsTheCoroutineOnceTheObjectIsGone)
{
    auto object = std::make_unique<QObject>();
    const platform::Guard guard(object.get());
    EXPECT_NO_THROW(guard.check());
    object.reset();
    EXPECT_THROW(guard.check(), platform::Gone);
}

}  // namespace

#include "lifetime_guard_test.moc"
