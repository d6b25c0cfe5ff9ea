#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Runs a Python program under /usr/bin/python3 (where Debian's Python packages
// live), feeds it the given lines on standard input and returns the lines it
// printed. Fails the calling test when the program does not end well.
QStringList runPython(const QString &program, const QStringList &input);

}  // namespace testsupport
