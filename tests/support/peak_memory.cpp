#include "tests/support/peak_memory.h"

#include <QFile>
#include <QRegularExpression>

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
    return found.hasMatch() ? found.captured(1).toLongLong() * 1024 : -1;
}

StallWatch::StallWatch()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    m_timer.start(5);
    m_sinceTick.start();
}

qint64 StallWatch::longestMs() const
{
    return std::max(m_longest, m_sinceTick.elapsed());
}

void StallWatch::tick()
{
    m_longest = std::max(m_longest, m_sinceTick.restart());
}

}  // namespace testsupport
