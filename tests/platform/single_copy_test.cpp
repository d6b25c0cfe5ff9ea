// Two real processes over one support folder.
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SingleCopyTest : public testing::Test {
protected:
    // A copy that claims the folder and keeps running.
    std::unique_ptr<QProcess> startHolder(const QString &folder)
    {
        auto holder = std::make_unique<QProcess>();
        holder->start(QStringLiteral(COPY_HOLDER), {folder});
        EXPECT_TRUE(holder->waitForReadyRead(10000));
        EXPECT_EQ(holder->readLine().trimmed(), "first");
        return holder;
    }

    // A later start: what it claimed and how long it took.
    static QByteArray later(const QString &folder, const QStringList &arguments)
    {
        QProcess process;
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

// A live holder of the lock that never answers: the later start gives up and says so.
TEST_F(SingleCopyTest, ACopyThatDoesNotAnswerMakesALaterStartBusy)
{
    QLockFile held(m_folder.filePath(QStringLiteral("running.lock")));
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(later(m_folder.path(), {}), "busy");
}
