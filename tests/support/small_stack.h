#pragma once

// Runs a check on a thread with the stack that a worker thread, or the main
// thread on Windows, has: 1 MB. Whatever overflows it crashes the test program.
#include <QThread>

#include <functional>
#include <memory>

namespace testsupport {

inline constexpr unsigned smallStackBytes = 1024 * 1024;

inline void onSmallStack(const std::function<void()> &check)
{
    std::unique_ptr<QThread> thread(QThread::create(check));
    thread->setStackSize(smallStackBytes);
    thread->start();
    thread->wait();
}

}  // namespace testsupport
