#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace platform {

// The current time and the local time zone. Every rule that depends on either
// takes a clock, so that tests can set both.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    virtual QTimeZone timeZone() const = 0;

    // The calendar date in the local time zone.
    QDate today() const { return now().toTimeZone(timeZone()).date(); }
};

// The system's clock and time zone.
const Clock &systemClock();

}  // namespace platform
