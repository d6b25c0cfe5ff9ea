/*
 * Puts a temporary folder ahead of the system's programs on PATH and fills it with scripts. A
 * recorder script writes its arguments to a file beside it, which recordedArguments() reads back
 * and awaitRecordedArguments() polls for. PATH belongs to the whole process, so objects with
 * overlapping lives must be destroyed in reverse order.
 */
#include "tests/support/fake_programs.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace testsupport {

FakePrograms::FakePrograms() : m_savedPath(qgetenv("PATH"))
{
    qputenv("PATH", m_folder.path().toUtf8() + ':' + m_savedPath);
}

FakePrograms::~FakePrograms()
{
    qputenv("PATH", m_savedPath);
}

QString FakePrograms::add(const QString &name, const QByteArray &script)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + script);
    // Closed before anyone runs it: Linux refuses to execute a file that is open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void FakePrograms::addUnstartable(const QString &name)
{
    QFile file(m_folder.filePath(name));
    file.open(QIODevice::WriteOnly);
    // The file may be executed but has neither a "#!" line nor a valid program header, so starting
    // it fails.
    file.write("\x7f\x01\x02 not a program");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
}

void FakePrograms::addRecorder(const QString &name, int exitCode)
{
    // Each argument ended by a NUL, so that none can run into the next. The
    // record appears by a rename, whole, so that a reader polling for it never
    // takes the first arguments for all of them.
    const QByteArray record = recordOf(name).toUtf8();
    add(name, "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record + ".part'\nmv '" + record + ".part' '"
                  + record + "'\nexit " + QByteArray::number(exitCode) + '\n');
}

QStringList FakePrograms::recordedArguments(const QString &name) const
{
    QFile file(recordOf(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments << QString::fromUtf8(argument);
    // "a", NUL, "b", NUL splits into "a", "b" and an empty piece, dropped here. A run without
    // arguments leaves one empty piece and so returns the same empty list as no run.
    arguments.removeLast();
    return arguments;
}

void FakePrograms::forgetRecorded(const QString &name) const
{
    QFile::remove(recordOf(name));
}

QStringList FakePrograms::awaitRecordedArguments(const QString &name, int milliseconds) const
{
    QDeadlineTimer deadline(milliseconds);
    QStringList arguments = recordedArguments(name);
    while (arguments.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(10);
        arguments = recordedArguments(name);
    }
    return arguments;
}

QString FakePrograms::recordOf(const QString &name) const
{
    return m_folder.filePath(name + QStringLiteral(".arguments"));
}

}  // namespace testsupport
