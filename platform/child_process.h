#pragma once

#include "platform/transport_errors.h"

#include <QByteArray>
#include <QList>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <utility>

namespace platform {

// The program to run is not installed on this computer (not on the search path).
class ProgramMissing : public AppError {
public:
    using AppError::AppError;
};

struct ChildProcess {
    // A name looked up on the search path, or a path.
    QString program;
    // Handed over one by one, never joined into a command line.
    QStringList arguments;
    // A file whose contents become the standard input; without one the input is empty.
    QString inputFile;
    // After this the program is killed and the run fails with a TimeoutError.
    std::chrono::milliseconds timeLimit{std::chrono::seconds(60)};
    // For each of standard output and standard error; more kills the program.
    qint64 maxOutputBytes = 16 * 1024 * 1024;
};

struct ProcessOutcome {
    int exitCode = 0;
    QByteArray output;
    QByteArray errorOutput;
};

// Runs the program to its end. Any exit code is an outcome; a program that is
// missing (ProgramMissing), cannot start, runs too long (TimeoutError), floods
// its output or crashes fails with our own Greek message.
QCoro::Task<ProcessOutcome> runProcess(ChildProcess run);

struct DetachedProcess {
    // A name looked up on the search path, or a path.
    QString program;
    QStringList arguments;
    // Set on top of the inherited environment.
    QList<std::pair<QString, QString>> environment;
};

// Starts a program that lives on its own, beyond this one (a file opener, a
// local server), with no input and its output discarded; nothing waits for it.
// A missing program fails with ProgramMissing, one that cannot start with AppError.
void startDetached(const DetachedProcess &start);

}  // namespace platform
