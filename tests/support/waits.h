#pragma once

// The two waits of the tests that are not for a condition. Work is waited for
// on what it leaves (QTest::qWaitFor with its result checked, a signal, the
// state's notice): a loaded machine runs it several times slower, so no fixed
// time is ever long enough for it. What is left is letting the event loop hand
// on what is already posted, and a window in which nothing more may happen.
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <chrono>

namespace testsupport {

// Hands the events already posted (layouts, queued calls, zero timers,
// deferred deletions) to their receivers, as a turn of the event loop does.
inline void turnEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A fixed window in which the test proves that nothing more happens (no second
// request, no notice, no save) once what it waited for has ended. It proves
// nothing about work done: it is as long as what must not happen would take to
// show (by default a screen's answer to a click, many times over), and a slow
// machine only makes it the easier to pass.
inline void quietWindow(std::chrono::milliseconds length = std::chrono::milliseconds(100))
{
    QTest::qWait(int(length.count()));
}

}  // namespace testsupport
