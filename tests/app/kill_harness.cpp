/*
 * Runs a writer as a child process, counts the newlines it prints, kills it and reads the last
 * whole number out of its output.
 */
#include "tests/app/kill_harness.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>

namespace crashtest {

int killWriterMidStream(const QString &writer, const QString &folder, int acknowledgements,
                        std::chrono::milliseconds extra)
{
    QProcess process;
    process.start(writer, {folder});
    EXPECT_TRUE(process.waitForStarted());
    QByteArray output;
    const QDeadlineTimer limit(std::chrono::minutes(2));
    while (output.count('\n') < acknowledgements && process.state() == QProcess::Running && !limit.hasExpired()) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardOutput();
    }
    std::this_thread::sleep_for(extra);
    process.kill();
    process.waitForFinished();
    output += process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // The kill can cut the last line short, so only what stands before the final newline counts:
    // "11\n12\n1" gives 12, not 1.
    const QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');
    return lines.last().toInt();
}

}  // namespace crashtest
