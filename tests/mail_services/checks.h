#pragma once

#include "mail/mail_types.h"
#include "platform/errors.h"
#include "tests/support/coro.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The message a task fails with, or "(no failure)".
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        testsupport::runTask(std::move(task));
    } catch (const base::UserError &error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

// A read message as a test expects it: its notes in their filled Greek.
struct ExpectedRead {
    QString fromEmail;
    QString fromName;
    QString subject;
    QString content;
    QStringList lines;
    QStringList notes;
};

// Every field of a read message, each reported on its own.
inline void expectRead(const mail::MailRead &read, const ExpectedRead &expected)
{
    EXPECT_EQ(read.fromEmail, expected.fromEmail);
    EXPECT_EQ(read.fromName, expected.fromName);
    EXPECT_EQ(read.subject, expected.subject);
    EXPECT_EQ(read.content, expected.content);
    EXPECT_EQ(read.lines, expected.lines);
    EXPECT_EQ(base::greek(read.notes), expected.notes);
}
