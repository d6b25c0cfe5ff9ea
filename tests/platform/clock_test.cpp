/*
 * Compares the system clock with Qt's own time and zone, then checks with a fixed clock that
 * today() follows the clock's zone and not UTC.
 */
#include "platform/clock.h"

#include "tests/support/fixed_clock.h"

#include <gtest/gtest.h>

TEST(Clock, TheSystemClockIsTheSystemsTimeAndZone)
{
    // The clock's reading must fall between two direct ones, so no tolerance has to be chosen.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QDateTime now = platform::systemClock().now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(platform::systemClock().timeZone(), QTimeZone::systemTimeZone());
}

// The local date, not the UTC one, around midnight and the switch to summer time.
TEST(Clock, TodayIsTheCalendarDateInTheLocalZone)
{
    // Athens is at UTC+2 in winter, so 21:59:59Z is 23:59:59 on the 30th and one second later is
    // the 31st. New York at UTC-5 turns 03:00Z into 22:00 of the day before.
    struct Case {
        const char *utc;
        const char *zone;
        QDate today;
    } const cases[] = {
        {"2024-03-30T21:59:59Z", "Europe/Athens", QDate(2024, 3, 30)},
        {"2024-03-30T22:00:00Z", "Europe/Athens", QDate(2024, 3, 31)},
        {"2024-03-31T21:00:00Z", "Europe/Athens", QDate(2024, 4, 1)},  // UTC+3 since 03:00 local
        {"2024-03-31T21:00:00Z", "UTC", QDate(2024, 3, 31)},
        {"2024-01-01T03:00:00Z", "America/New_York", QDate(2023, 12, 31)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utc);
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        const testsupport::FixedClock clock(QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate), zone);
        EXPECT_EQ(clock.today(), c.today);
    }
}
