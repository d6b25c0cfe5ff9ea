#pragma once

// How a benchmark waits for the work it measures. A wait that timed out would
// be timed as that work, a figure that lies: the run ends there instead, and
// says what did not happen.
#include <QTest>
#include <QtGlobal>

namespace benchwaits {

template <typename Condition>
void awaitOrAbort(const char *what, int timeoutMs, Condition condition)
{
    if (!QTest::qWaitFor(condition, timeoutMs))
        qFatal("%s did not happen within %d ms", what, timeoutMs);
}

}  // namespace benchwaits
