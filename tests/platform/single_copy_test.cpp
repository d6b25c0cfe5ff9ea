// Two real processes over one support folder.
#include "platform/single_copy.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

class SingleCopyTest : public testing::Test {
protected:
    // A copy that claims the folder and keeps running; a frozen one never answers.
    std::unique_ptr<QProcess> startHolder(const QString &folder, bool frozen = false)
    {
        auto holder = std::make_unique<QProcess>();
        if (frozen) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("COPY_HOLDER_FROZEN"), QStringLiteral("1"));
            holder->setProcessEnvironment(environment);
        }
        holder->start(QStringLiteral(COPY_HOLDER), {folder});
        EXPECT_TRUE(holder->waitForReadyRead(10000));
        EXPECT_EQ(holder->readLine().trimmed(), "first");
        return holder;
    }

    // A later start: what it claimed. It waits for the running copy as long
    // as the program does unless a shorter wait is given.
    static QByteArray later(const QString &folder, const QStringList &arguments,
                            std::optional<std::chrono::milliseconds> wait = std::nullopt)
    {
        QProcess process;
        if (wait) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("COPY_HOLDER_WAIT"), QString::number(wait->count()));
            process.setProcessEnvironment(environment);
        }
        process.start(QStringLiteral(COPY_HOLDER), QStringList{folder} + arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return "did not end";
        }
        return process.readAllStandardOutput().trimmed();
    }

    static void stop(QProcess &process)
    {
        process.kill();
        process.waitForFinished();
    }

    QTemporaryDir m_folder;
};

}  // namespace

TEST_F(SingleCopyTest, ALaterStartHandsItsArgumentsToTheRunningCopy)
{
    const auto first = startHolder(m_folder.path());
    EXPECT_EQ(later(m_folder.path(), {QStringLiteral("Παραγγελία 12"), QStringLiteral("a \"b\"\nc"), QString()}),
              "handed over");
    ASSERT_TRUE(first->canReadLine() || first->waitForReadyRead(5000));
    EXPECT_EQ(first->readLine().trimmed(), R"(["Παραγγελία 12","a \"b\"\nc",""])");
    EXPECT_EQ(later(m_folder.path(), {}), "handed over");
    ASSERT_TRUE(first->canReadLine() || first->waitForReadyRead(5000));
    EXPECT_EQ(first->readLine().trimmed(), "[]");
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another support folder is another copy's.
    QTemporaryDir other;
    const auto second = startHolder(other.path());
    stop(*second);
    stop(*first);
}

TEST_F(SingleCopyTest, ACopyThatWasKilledLeavesNoClaimBehind)
{
    auto first = startHolder(m_folder.path());
    stop(*first);
    const auto next = startHolder(m_folder.path());
    EXPECT_EQ(later(m_folder.path(), {}), "handed over");
    stop(*next);
}

// A live holder of the lock that never answers, whether it does not listen or
// listens and hangs: the later start gives up within the wait it was given and
// says so. That wait is a tenth of the program's own, so that a bound many times
// it still tells the two apart.
TEST_F(SingleCopyTest, ACopyThatDoesNotAnswerMakesALaterStartBusyWithinItsWait)
{
    using namespace std::chrono_literals;
    QElapsedTimer took;
    {
        QLockFile held(m_folder.filePath(QStringLiteral("running.lock")));
        ASSERT_TRUE(held.tryLock(0));
        took.start();
        EXPECT_EQ(later(m_folder.path(), {}, 300ms), "busy");
        EXPECT_LT(took.elapsed(), platform::SingleCopy::answerWait.count());
    }
    const auto frozen = startHolder(m_folder.path(), true);
    took.start();
    EXPECT_EQ(later(m_folder.path(), {QStringLiteral("x")}, 300ms), "busy");
    EXPECT_LT(took.elapsed(), platform::SingleCopy::answerWait.count());
    stop(*frozen);
}
