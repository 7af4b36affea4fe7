/*
 * Checks that minute differences count the clock boundaries crossed, not full minutes elapsed, and
 * that the fake clock moves wall and monotonic time together when advanced but wall time alone
 * when set.
 */
#include "test_platform.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

LocalSeconds at(int h, int m, int s)
{
    return ToLocalSeconds(QDateTime(QDate(2026, 3, 1), QTime(h, m, s)));
}

TEST(ClockIntervals, CountBoundariesPassed)
{
    struct Case { LocalSeconds a, b; qint64 minutes, seconds; };
    // Going from 10:05:00 back to 10:03:30 leaves minute 5 for minute 3, hence -2, though -90
    // seconds is only a minute and a half.
    const Case cases[] = {
        {at(10, 0, 59), at(10, 1, 0), 1, 1},     // one second, but a minute boundary
        {at(10, 0, 0), at(10, 0, 59), 0, 59},
        {at(10, 5, 0), at(10, 3, 30), -2, -90},  // clock set back
        {kZeroTime, at(10, 0, 0), MinutesBetween(kZeroTime, at(10, 0, 0)), at(10, 0, 0) - kZeroTime},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinutesBetween(c.a, c.b), c.minutes);
        EXPECT_EQ(SecondsBetween(c.a, c.b), c.seconds);
    }
    // The bound is 52,560,000 minutes, a hundred years of 365 days.
    EXPECT_GT(MinutesBetween(kZeroTime, at(0, 0, 0)), 60LL * 24 * 365 * 100);
}

TEST(FakeClock, AdvancesWallAndMonotonicTogether)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)));
    const qint64 mono = clock.monotonicMs();
    clock.advanceMs(1500);
    EXPECT_EQ(clock.monotonicMs() - mono, 1500);
    EXPECT_EQ(clock.localNow(), QDateTime(QDate(2026, 12, 16), QTime(0, 0, 0, 500)));
    // 23:59:59 plus 1500 ms is half a second past midnight; now() drops that half.
    EXPECT_EQ(clock.now(), ToLocalSeconds(QDateTime(QDate(2026, 12, 16), QTime(0, 0, 0))));
    clock.set(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));  // wall jumps, monotonic does not
    EXPECT_EQ(clock.monotonicMs() - mono, 1500);
}

}  // namespace
}  // namespace vs
