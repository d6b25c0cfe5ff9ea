/*
 * Reads the bytes of a fixture below the source tree that BREVANTO_SOURCE_DIR names; a file that
 * does not open records a test failure without throwing.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

// A file of tests/fixtures/<folder>.
inline QByteArray fixtureBytes(const QString &folder, const QString &name)
{
    QFile file(qEnvironmentVariable("BREVANTO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << file.fileName().toStdString();
    return file.readAll();
}

}  // namespace testsupport
