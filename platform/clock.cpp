/*
 * Hands out one shared, stateless clock that reads the system's UTC time and time zone afresh on
 * each call.
 */
#include "platform/clock.h"

namespace platform {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
};

}  // namespace

const Clock &systemClock()
{
    // Built on the first call, which C++ makes thread-safe, so the reference stays valid until the
    // program exits.
    static const SystemClock clock;
    return clock;
}

}  // namespace platform
