#pragma once

#include "app/system/error_text.h"
#include "tests/support/coro.h"

#include <QString>

#include <QCoroTask>

#include <exception>

// The message a screen would show for the task's failure; empty when it succeeds.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        testsupport::runTask(std::move(task));
    } catch (const std::exception &error) {
        return app::shownMessage(error);
    }
    return {};
}
