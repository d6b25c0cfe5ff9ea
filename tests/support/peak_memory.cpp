/*
 * Reads and resets the process's peak resident memory through Linux's /proc, and separately
 * measures how long a thread works between timer ticks. The CPU clock is that of the calling
 * thread, so a StallWatch must be built, ticked and asked on the same one.
 */
#include "tests/support/peak_memory.h"

#include <QFile>
#include <QRegularExpression>

#include <ctime>

namespace testsupport {

void resetPeakMemory()
{
    // "5" sets the peak to the memory held now (Linux 4.0 and later).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

qint64 peakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch found = peak.match(QString::fromLatin1(status.readAll()));
    // The kernel reports kilobytes of 1024 bytes; -1 means that no figure was found.
    return found.hasMatch() ? found.captured(1).toLongLong() * 1024 : -1;
}

namespace {

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

StallWatch::StallWatch()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    m_timer.start(5);
    m_lastTickNs = threadCpuNs();
}

qint64 StallWatch::longestMs() const
{
    // The gap still open counts too, so a stall shows before the next tick has ended it. Fractions
    // of a millisecond are cut off.
    return std::max(m_longestNs, threadCpuNs() - m_lastTickNs) / 1'000'000;
}

void StallWatch::tick()
{
    const qint64 now = threadCpuNs();
    m_longestNs = std::max(m_longestNs, now - m_lastTickNs);
    m_lastTickNs = now;
}

}  // namespace testsupport
