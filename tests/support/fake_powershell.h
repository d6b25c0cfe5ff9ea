#pragma once

#include "tests/support/fake_programs.h"

#include <QFile>

// A stand-in for PowerShell, first on PATH: it records its arguments, keeps a
// copy of the script it was handed with -File, and then runs the given shell
// lines, which see the arguments as "$@".
class FakePowerShell {
public:
    explicit FakePowerShell(const QByteArray &then)
        : m_arguments(m_programs.folder() + QStringLiteral("/arguments"))
        , m_script(m_programs.folder() + QStringLiteral("/script.ps1"))
    {
        m_programs.add(QStringLiteral("powershell"),
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + m_arguments.toUtf8()
                           + "'\n"
                             "prev=; for a in \"$@\"; do\n"
                             "  if [ \"$prev\" = -File ] && [ ! -e '"
                           + m_script.toUtf8() + "' ]; then cp \"$a\" '" + m_script.toUtf8()
                           + "'; fi; prev=$a\n"
                             "done\n"
                           + then);
    }

    QStringList arguments() const
    {
        QStringList arguments = QString::fromUtf8(read(m_arguments)).split(u'\0');
        arguments.removeLast();
        return arguments;
    }
    QByteArray script() const { return read(m_script); }
    bool ran() const { return QFile::exists(m_arguments); }
    testsupport::FakePrograms &programs() { return m_programs; }

private:
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    testsupport::FakePrograms m_programs;
    QString m_arguments;
    QString m_script;
};
