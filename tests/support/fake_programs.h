#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A folder of stand-ins for system programs, first on PATH while the object
// lives; PATH is as it was afterwards.
class FakePrograms {
public:
    FakePrograms();
    ~FakePrograms();
    FakePrograms(const FakePrograms &) = delete;
    FakePrograms &operator=(const FakePrograms &) = delete;

    // An executable shell script of that name, whose lines follow "#!/bin/sh".
    // Returns its path.
    QString add(const QString &name, const QByteArray &script);
    // An executable file that is no program the system can start.
    void addUnstartable(const QString &name);
    // A program that records its arguments for recordedArguments() and exits
    // with the given code.
    void addRecorder(const QString &name, int exitCode = 0);
    // The arguments of the recorder's last run, each as it arrived.
    QStringList recordedArguments(const QString &name) const;
    // The same, for a program that nobody waits for: polls until the recorder
    // has run (with at least one argument) or the time is up.
    QStringList awaitRecordedArguments(const QString &name, int milliseconds = 10000) const;
    // Drops the recorder's record, so that its next run is told from the last.
    void forgetRecorded(const QString &name) const;

    QString folder() const { return m_folder.path(); }

private:
    QString recordOf(const QString &name) const;

    QTemporaryDir m_folder;
    QByteArray m_savedPath;
};

}  // namespace testsupport
