#pragma once

#include <QTimer>

#include <QtGlobal>

namespace testsupport {

// The most resident memory the process has held since the last reset, in
// bytes (VmHWM). Reset before the work measured, so that what earlier tests of
// the same program held does not count.
void resetPeakMemory();
qint64 peakMemoryBytes();

// The most a test lets the process hold while a hostile peer streams past a
// bound, peer and all. A sanitizer build holds freed memory back (its
// quarantine) and shadows what it holds, so there it may hold that much more.
#ifdef __SANITIZE_ADDRESS__
inline constexpr qint64 mostPeakMemory = qint64(300 + 768) * 1024 * 1024;
#else
inline constexpr qint64 mostPeakMemory = qint64(300) * 1024 * 1024;
#endif

// A sanitizer build does several times the work for every allocation and
// copy: the limits a test sets on the UI thread's stalls are this many times
// longer there.
#ifdef __SANITIZE_ADDRESS__
inline constexpr qint64 sanitizerSlowdown = 4;
#else
inline constexpr qint64 sanitizerSlowdown = 1;
#endif

// The longest the thread it lives on worked without running its event loop,
// from construction on: a timer ticks every few milliseconds and the widest
// gap between ticks is the longest stall. Gaps are counted in the thread's own
// CPU time, so that a loaded machine that leaves the thread waiting for a core
// adds nothing: what counts is the work the thread does between two turns.
class StallWatch {
public:
    StallWatch();
    qint64 longestMs() const;

private:
    void tick();

    QTimer m_timer;
    qint64 m_lastTickNs = 0;
    qint64 m_longestNs = 0;
};

}  // namespace testsupport
