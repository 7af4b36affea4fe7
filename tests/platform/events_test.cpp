/*
 * Exercises the deadline timer inside a real Qt event loop while the time it measures comes from a
 * clock the test controls. runUntilExpired spins the loop until the signal or a real-time limit,
 * so a timer that should stay silent costs a test only that limit. The last test uses the system
 * clock instead and measures the processor time of the wait.
 */
#include "test_platform.h"

#include "platform/clock.h"
#include "platform/events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace vs {
namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are added up, with microseconds scaled to seconds: 1 s and 250,000 us
    // give 1.25.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the main loop until the deadline expired or wallMs passed; whether it expired.
bool runUntilExpired(DeadlineTimer& deadline, int wallMs)
{
    bool expired = false;
    QObject scope;  // both connections end with this call
    QObject::connect(&deadline, &DeadlineTimer::expired, &scope, [&] {
        expired = true;
        QCoreApplication::quit();
    });
    QTimer::singleShot(wallMs, &scope, &QCoreApplication::quit);
    QCoreApplication::exec();
    return expired;
}

TEST(DeadlineTimer, ExpiresWhenTheFakeClockHasMovedOnAndEventsRanMeanwhile)
{
    FakeClock clock;
    int steps = 0;
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        clock.advanceMs(1000);
        ++steps;
    });
    // Some 5 ms of real time stand for one second, so the 480 s wait ends after a few real
    // seconds.
    stepper.start(5);
    const qint64 start = clock.monotonicMs();
    DeadlineTimer deadline(clock);
    qint64 waited = -1;
    QObject::connect(&deadline, &DeadlineTimer::expired, [&] { waited = clock.monotonicMs() - start; });
    deadline.start(480);
    ASSERT_TRUE(runUntilExpired(deadline, 30000));
    EXPECT_GE(waited, 480'000);
    // Re-checked often enough not to overshoot by more than a few steps.
    EXPECT_LT(waited, 480'000 + 60'000);
    // At 1000 ms a step, 480,000 ms cannot pass in fewer than 480 steps.
    EXPECT_GE(steps, 480);
    EXPECT_FALSE(deadline.isActive());
}

TEST(DeadlineTimer, ZeroOrNegativeExpiresOnTheNextPass)
{
    FakeClock clock;  // never moves: a timer that waited would never expire
    for (double seconds : {0.0, -3.0}) {
        DeadlineTimer deadline(clock);
        deadline.start(seconds);
        EXPECT_TRUE(runUntilExpired(deadline, 5000)) << seconds;
    }
}

TEST(DeadlineTimer, WallClockJumpsNeitherShortenNorStretchIt)
{
    FakeClock clock;
    DeadlineTimer deadline(clock);
    deadline.start(10);
    // Both jumps fall inside the 600 ms run below. A wait on wall time would end at the first.
    QTimer::singleShot(20, [&] { clock.set(clock.localNow().addDays(1)); });
    QTimer::singleShot(40, [&] { clock.set(clock.localNow().addDays(-2)); });
    EXPECT_FALSE(runUntilExpired(deadline, 600)) << "only the monotonic reading counts";
    // The timer is still armed from before, so ten monotonic seconds complete it.
    clock.advanceSeconds(10);
    EXPECT_TRUE(runUntilExpired(deadline, 5000));
}

TEST(DeadlineTimer, StoppedNeverExpires)
{
    FakeClock clock;
    DeadlineTimer deadline(clock);
    deadline.start(1);
    deadline.stop();
    // The clock is now past the deadline, so only stop() can hold the signal back.
    clock.advanceSeconds(5);
    EXPECT_FALSE(runUntilExpired(deadline, 600));
}

TEST(DeadlineTimer, SleepsInsteadOfSpinning)
{
    SystemClock clock;
    DeadlineTimer deadline(clock);
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    deadline.start(1.0);
    ASSERT_TRUE(runUntilExpired(deadline, 10000));
    const double cpu = cpuSeconds() - cpuBefore;
    RecordProperty("cpu_ms", static_cast<int>(cpu * 1000));
    EXPECT_GE(wall.elapsed(), 1000);
    EXPECT_LT(cpu, 0.2) << "a one-second wait used " << cpu << " s of CPU";
}

}  // namespace
}  // namespace vs
