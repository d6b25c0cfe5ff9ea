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
    // A program that records its arguments for recordedArguments() and exits
    // with the given code.
    void addRecorder(const QString &name, int exitCode = 0);
    // The arguments of the recorder's last run, each as it arrived.
    QStringList recordedArguments(const QString &name) const;

    QString folder() const { return m_folder.path(); }

private:
    QString recordOf(const QString &name) const;

    QTemporaryDir m_folder;
    QByteArray m_savedPath;
};

}  // namespace testsupport
