#pragma once

// Runs a coroutine to its end on the event loop, for tests. Unlike QCoro::waitFor
// it hands on what the coroutine throws and gives up after a time limit rather
// than hanging the test.
#include "base/user_error.h"

#include <QCoroTask>
#include <QString>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace testsupport {

namespace detail {

template <typename T>
struct Outcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
};

template <typename T>
QCoro::Task<> complete(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    outcome->loop.quit();
}

}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto outcome = std::make_shared<detail::Outcome<T>>();
    detail::complete(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop *loop = &outcome->loop;
        QTimer::singleShot(limit, loop, [loop] { loop->quit(); });
        outcome->loop.exec();
    }
    if (!outcome->done)
        throw std::runtime_error("the coroutine did not finish in time");
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// The message of what the coroutine fails with, for tests of failures.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const base::UserError &error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

}  // namespace testsupport
