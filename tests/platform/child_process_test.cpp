/*
 * Runs small shell scripts through platform::runProcess and checks what comes back or which error
 * is thrown. A script is first written under a name by FakePrograms, then a ChildProcess names it
 * with its arguments, input file and limits, and runTask drives the coroutine to its end. A
 * non-zero exit code is part of the outcome, while a time limit, too much output or a missing
 * program ends in an exception with its own message.
 */
#include "platform/child_process.h"

#include "tests/support/coro.h"
#include "tests/support/fake_programs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

TEST(ChildProcess, HandsEachArgumentOverAsItIsWithTheInputFile)
{
    testsupport::FakePrograms programs;
    // Brackets around each argument make splitting, joining or shell expansion visible, and an
    // empty argument still shows as []. The cat then appends standard input, so a single string
    // covers both.
    programs.add(QStringLiteral("echo-all"),
                 "for a in \"$@\"; do printf '[%s]' \"$a\"; done\ncat\necho 'σφάλμα' >&2\nexit 3\n");
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("input.json"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"a\":\"Καλημέρα\"}").toUtf8());
    // Closing writes out the buffered text, which the child would otherwise not find in the file.
    file.close();

    platform::ChildProcess run;
    run.program = QStringLiteral("echo-all");
    run.arguments = {QStringLiteral("a b"), QStringLiteral("\"q\" 'r'"), QStringLiteral("$(id); rm -rf x"), QString(),
                     QStringLiteral("-Op")};
    run.inputFile = input;
    const platform::ProcessOutcome outcome = testsupport::runTask(platform::runProcess(run));
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(QString::fromUtf8(outcome.output),
              QStringLiteral("[a b][\"q\" 'r'][$(id); rm -rf x][][-Op]{\"a\":\"Καλημέρα\"}"));
    EXPECT_EQ(QString::fromUtf8(outcome.errorOutput), QStringLiteral("σφάλμα\n"));

    run.inputFile.clear();
    run.arguments.clear();
    EXPECT_EQ(testsupport::runTask(platform::runProcess(run)).output, "") << "without an input file it reads nothing";
}

TEST(ChildProcess, KillsAProgramThatHangsAtItsTimeLimit)
{
    testsupport::FakePrograms programs;
    const QString pidFile = programs.folder() + QStringLiteral("/pid");
    // exec puts sleep in the shell's place under the same process id. Without it the file would
    // name the shell, and a sleep left running would go unnoticed.
    programs.add(QStringLiteral("hang"), "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 30\n");
    platform::ChildProcess run;
    run.program = QStringLiteral("hang");
    run.timeLimit = 300ms;

    QElapsedTimer clock;
    clock.start();
    try {
        testsupport::runTask(platform::runProcess(run));
        FAIL() << "the program was not stopped";
    } catch (const platform::TimeoutError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Το πρόγραμμα δεν τελείωσε μέσα στο χρονικό όριο και σταμάτησε."));
    }
    // Ten milliseconds of slack below the 300 ms limit allow for timer rounding; the upper bound
    // is far below the 30 s sleep, so the program cannot have ended by itself.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 5000);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // Signal 0 delivers nothing and only asks whether the process exists. An empty file would read
    // as 0, for which kill succeeds on the test's own process group, so that fails here too.
    EXPECT_NE(::kill(pid.readAll().trimmed().toInt(), 0), 0) << "the program still runs";
}

TEST(ChildProcess, StopsAProgramThatFloodsEitherOutput)
{
    testsupport::FakePrograms programs;
    // yes never stops by itself; the second script sends the same flood to the error output, so
    // both streams have to be held to the limit.
    for (const QByteArray &flood : {QByteArray("exec yes Καλημέρα\n"), QByteArray("exec yes Καλημέρα >&2\n")}) {
        programs.add(QStringLiteral("flood"), flood);
        platform::ChildProcess run;
        run.program = QStringLiteral("flood");
        run.maxOutputBytes = 1024 * 1024;
        run.timeLimit = 20s;
        QElapsedTimer clock;
        clock.start();
        try {
            testsupport::runTask(platform::runProcess(run));
            FAIL() << "the flood was not stopped";
        } catch (const platform::TimeoutError &) {
            // Handlers are tried in order, so a timeout must be caught before the general
            // AppError, or it could not be told apart from the size limit.
            FAIL() << "the flood ran until its time limit";
        } catch (const platform::AppError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Το πρόγραμμα έδωσε υπερβολικά μεγάλη έξοδο και σταμάτησε."));
        }
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST(ChildProcess, SaysClearlyThatAMissingProgramIsNotInstalled)
{
    // One bare name, which has to be searched for, and one absolute path: both must give the same
    // error.
    for (const char *program : {"brevanto-no-such-tool", "/nonexistent/powershell"}) {
        platform::ChildProcess run;
        run.program = QString::fromLatin1(program);
        try {
            testsupport::runTask(platform::runProcess(run));
            FAIL() << program << " ran";
        } catch (const platform::ProgramMissing &error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Το απαιτούμενο πρόγραμμα δεν είναι εγκατεστημένο σε αυτόν τον υπολογιστή."));
        }
    }
}

}  // namespace
