/*
 * Passes the program text with -c, writes all the input at once and closes the channel, so that a
 * program reading to end of file finishes.
 */
#include "tests/support/python_oracle.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace testsupport {

QStringList runPython(const QString &program, const QStringList &input)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program});
    if (!python.waitForStarted(10000)) {
        ADD_FAILURE() << "/usr/bin/python3 does not start";
        return {};
    }
    python.write((input.join(u'\n') + u'\n').toUtf8());
    python.closeWriteChannel();
    python.waitForFinished(120000);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Blank lines are dropped, so positions in the result count only lines with text.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace testsupport
