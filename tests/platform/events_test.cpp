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
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(WaitSeconds, EndsWhenTheFakeClockHasMovedOnAndEventsRanMeanwhile)
{
    FakeClock clock;
    int ticks = 0;
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        clock.advanceMs(1000);
        ++ticks;
    });
    stepper.start(5);
    const qint64 start = clock.monotonicMs();
    waitSeconds(clock, 480);
    const qint64 waited = clock.monotonicMs() - start;
    EXPECT_GE(waited, 480'000);
    // Re-checked often enough not to overshoot by more than a few steps.
    EXPECT_LT(waited, 480'000 + 60'000);
    EXPECT_GE(ticks, 480);
}

TEST(WaitSeconds, ZeroOrNegativeReturnsAtOnce)
{
    FakeClock clock;  // never moves: a wait that waited would never end
    QElapsedTimer wall;
    wall.start();
    waitSeconds(clock, 0);
    waitSeconds(clock, -3);
    EXPECT_LT(wall.elapsed(), 1000);
}

TEST(WaitSeconds, EndsEarlyWhenTheProgramQuits)
{
    FakeClock clock;  // never moves, so only the quit can end the wait
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    QElapsedTimer wall;
    wall.start();
    waitSeconds(clock, 60);
    EXPECT_LT(wall.elapsed(), 5000);
    // A run of the main loop clears the quit, so later tests can wait again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST(WaitSeconds, SleepsInsteadOfSpinning)
{
    SystemClock clock;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    waitSeconds(clock, 1.0);
    const double cpu = cpuSeconds() - cpuBefore;
    RecordProperty("cpu_ms", static_cast<int>(cpu * 1000));
    EXPECT_GE(wall.elapsed(), 1000);
    EXPECT_LT(cpu, 0.2) << "a one-second wait used " << cpu << " s of CPU";
}

}  // namespace
}  // namespace vs
