/*
 * Runs another program either to its end, under limits on time and output, or detached with no
 * further tie to it. For the first, runProcess keeps a RunningProcess in its coroutine; Qt signals
 * fill the outcome and wake the coroutine, which then takes the result or the failure. A crossed
 * limit only records the failure and kills the program; the wait ends when the process reports its
 * end.
 */
#include "platform/child_process.h"

#include "platform/wakeup_p.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <exception>

namespace platform {

namespace {

// A name with a slash is taken as a path, a relative one from the current directory; a bare name
// is searched for in PATH.
QString locate(const QString &program)
{
    const QFileInfo given(program);
    const QString found = program.contains(u'/') || given.isAbsolute()
                              ? (given.isExecutable() ? given.absoluteFilePath() : QString())
                              : QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        throw ProgramMissing(
            QStringLiteral("Το απαιτούμενο πρόγραμμα δεν είναι εγκατεστημένο σε αυτόν τον υπολογιστή."));
    return found;
}

// One started program: collects its output under the cap and ends it when a
// limit is crossed.
class RunningProcess {
public:
    RunningProcess(const ChildProcess &run, const QString &program) : m_maxOutputBytes(run.maxOutputBytes)
    {
        m_process.setProgram(program);
        m_process.setArguments(run.arguments);
        // With the null device, a program that reads its input meets the end of file at once
        // instead of waiting.
        m_process.setStandardInputFile(run.inputFile.isEmpty() ? QProcess::nullDevice() : run.inputFile);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { collect(QProcess::StandardOutput, m_outcome.output); });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { collect(QProcess::StandardError, m_outcome.errorOutput); });
        QObject::connect(&m_process, &QProcess::finished, &m_process, [this] { onEnded(); });
        // A program that failed to start sends no finished signal, so the wait must be ended here.
        // A crash does send one, so it is left to that handler.
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                onEnded();
        });
        m_limit.setSingleShot(true);
        m_limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_limit, &QTimer::timeout, &m_limit, [this] {
            stop(std::make_exception_ptr(
                TimeoutError(QStringLiteral("Το πρόγραμμα δεν τελείωσε μέσα στο χρονικό όριο και σταμάτησε."))));
        });
        m_limit.start(run.timeLimit);
        // Comes after the connections, since a failed start may be reported before start()
        // returns. ended() is then already true and runProcess never waits.
        m_process.start();
    }

    ~RunningProcess()
    {
        // Only when the waiting coroutine itself was dropped: end the program without hearing from it again.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.disconnect();
        m_process.kill();
        // Blocks the thread until the killed program is gone, for at most Qt's default of 30
        // seconds.
        m_process.waitForFinished();
    }

    bool ended() const { return m_ended; }
    Wakeup &wakeup() { return m_wakeup; }

    ProcessOutcome outcome()
    {
        // Must come first: a program killed by stop() can also look crashed, and a timeout would
        // then be reported as an unexpected end.
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_process.error() == QProcess::FailedToStart)
            throw AppError(QStringLiteral("Το πρόγραμμα δεν μπόρεσε να ξεκινήσει."));
        if (m_process.exitStatus() == QProcess::CrashExit)
            throw AppError(QStringLiteral("Το πρόγραμμα τερματίστηκε απρόσμενα."));
        // A non-zero exit code is no failure here; it is handed to the caller to judge.
        m_outcome.exitCode = m_process.exitCode();
        // The outcome is moved out, so this can be called only once.
        return std::move(m_outcome);
    }

private:
    // The cap holds for each stream on its own: with a cap of 1000, 900 bytes on both pass. A
    // chunk is appended before the check, so the buffer can go past the cap before the program is
    // killed.
    void collect(QProcess::ProcessChannel channel, QByteArray &into)
    {
        m_process.setReadChannel(channel);
        into += m_process.readAll();
        if (into.size() > m_maxOutputBytes)
            stop(std::make_exception_ptr(
                AppError(QStringLiteral("Το πρόγραμμα έδωσε υπερβολικά μεγάλη έξοδο και σταμάτησε."))));
    }

    // The failure is kept; the run ends when the killed program is gone.
    void stop(std::exception_ptr failure)
    {
        // The first failure wins: output that crosses the cap after a timeout does not replace the
        // timeout.
        if (m_failure)
            return;
        m_failure = std::move(failure);
        m_process.kill();
    }

    void onEnded()
    {
        // Set before the wake-up, so that the resumed loop in runProcess finds it true.
        m_ended = true;
        m_limit.stop();
        m_wakeup.wake();
    }

    qint64 m_maxOutputBytes;
    ProcessOutcome m_outcome;
    std::exception_ptr m_failure;
    bool m_ended = false;
    Wakeup m_wakeup;
    QTimer m_limit;
    // Last, so that it goes first: nothing it still emits reaches a member that is gone.
    QProcess m_process;
};

}  // namespace

QCoro::Task<ProcessOutcome> runProcess(ChildProcess run)
{
    const QString program = locate(run.program);
    if (!run.inputFile.isEmpty() && !QFileInfo(run.inputFile).isReadable())
        throw AppError(QStringLiteral("Το αρχείο εισόδου του προγράμματος δεν διαβάζεται."));
    RunningProcess running(run, program);
    // The state decides, not the wake-up: a wake-up before the end just leads to another wait.
    while (!running.ended())
        co_await running.wakeup().changed();
    co_return running.outcome();
}

void startDetached(const DetachedProcess &start)
{
    QProcess process;
    process.setProgram(locate(start.program));
    process.setArguments(start.arguments);
    // setProcessEnvironment replaces the whole environment, so the current one is the base; a
    // given name that exists already gets the new value.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : start.environment)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    // All three streams go to the null device, so the detached program does not use those of this
    // one.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Tells only whether the program started; how it ends is not seen here.
    if (!process.startDetached())
        throw AppError(QStringLiteral("Το πρόγραμμα δεν μπόρεσε να ξεκινήσει."));
}

}  // namespace platform
