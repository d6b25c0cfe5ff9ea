#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <QtGlobal>

namespace testsupport {

// The most resident memory the process has held since the last reset, in
// bytes (VmHWM). Reset before the work measured, so that what earlier tests of
// the same program held does not count.
void resetPeakMemory();
qint64 peakMemoryBytes();

// The longest time the thread it lives on went without running its event
// loop, from construction on: a timer ticks every few milliseconds and the
// widest gap between ticks is the longest stall.
class StallWatch {
public:
    StallWatch();
    qint64 longestMs() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

}  // namespace testsupport
