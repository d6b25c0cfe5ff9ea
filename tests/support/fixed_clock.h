#pragma once

// A clock for tests: it stands at the time it is set to, in the zone it is given.
#include "platform/clock.h"

#include <utility>

namespace testsupport {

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
