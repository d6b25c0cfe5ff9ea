#pragma once

#include "mail/mime_message.h"

#include "tests/mail/fixtures.h"
#include "tests/support/coro.h"
#include "tests/support/qt_printers.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// A message fixture and the lines and notes it reads as.
struct MessageCase {
    const char *file;
    QStringList lines;
    QStringList notes;
};

// Reads each message of tests/fixtures/<folder> through parseMessage and
// checks its lines and notes; gives the reads, in order, for further checks.
inline QList<mail::MailRead> expectLinesAndNotes(const QString &folder, const QList<MessageCase> &cases)
{
    QList<mail::MailRead> reads;
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(c.file);
        reads.append(runTask(mail::parseMessage(fixtureBytes(folder, QString::fromLatin1(c.file)))));
        EXPECT_EQ(reads.last().lines, c.lines);
        EXPECT_EQ(base::greek(reads.last().notes), c.notes);
    }
    return reads;
}

// The start of a Python program that reads each message whose path comes on
// its standard input with Python's email package, as `m`, and its first sender
// as `sender` (or None); the caller adds what it prints of them.
inline QString pythonForEachMessage()
{
    return QStringLiteral("import sys, json, email, email.policy\n"
                          "for path in sys.stdin.read().split('\\n')[:-1]:\n"
                          "    m = email.message_from_bytes(open(path, 'rb').read(), policy=email.policy.default)\n"
                          "    sender = m['from'].addresses[0] if m['from'] else None\n");
}

}  // namespace testsupport
