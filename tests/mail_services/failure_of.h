#pragma once

#include "platform/errors.h"
#include "tests/support/coro.h"

#include <QString>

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
