#pragma once

// A clock for tests: it stands at the time it is set to, in the zone it is given.
#include "platform/clock.h"

#include <QDateTime>
#include <QTimeZone>

#include <utility>

namespace testsupport {

// The office's time zone, whose clocks go forward on 29 March 2026 and back on
// 25 October 2026; the test processes run in UTC.
inline const QTimeZone athens("Europe/Athens");

inline QDateTime inAthens(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), athens);
}

class FixedClock final : public platform::Clock {
public:
    FixedClock(QDateTime now, QTimeZone zone) : m_now(std::move(now)), m_zone(std::move(zone)) {}

    QDateTime now() const override { return m_now; }
    QTimeZone timeZone() const override { return m_zone; }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
    QTimeZone m_zone;
};

}  // namespace testsupport
