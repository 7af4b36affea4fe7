// A signal while the window thread is stuck: no event loop ever reads it, so
// the watcher ends the process at the deadline, after the process end's
// hooks. Each case is a child process (a death test) whose window thread
// sleeps through the signal.
#include "end_log.h"
#include "platform/process_end.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

namespace vs {
namespace {

using test::logOf;
using test::note;

constexpr TerminationDeadline kShortDeadline{300, 1000};
// Long enough that only a watcher that never acts lets it run out.
constexpr int kHoldMs = 20'000;

// Sleeps through every signal, as a step that never returns would.
void holdWindowThread(int ms)
{
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += long(ms % 1000) * 1'000'000;
    if (until.tv_nsec >= 1'000'000'000) {
        ++until.tv_sec;
        until.tv_nsec -= 1'000'000'000;
    }
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void endOnTheLoop()
{
    note("loop-end ");
    QCoreApplication::exit(0);
}

struct StuckCase {
    const char* name;
    int signal;
    bool ownerLetsGo;
    const char* log;
};

void PrintTo(const StuckCase& c, std::ostream* os) { *os << c.name; }

const StuckCase kStuck[] = {
    {"Term", SIGTERM, true, "urgent cleanup-after-owners "},
    {"Int", SIGINT, true, "urgent cleanup-after-owners "},
    {"Hangup", SIGHUP, true, "urgent cleanup-after-owners "},
    {"Quit", SIGQUIT, true, "urgent cleanup-after-owners "},
    // The hooks' own bound is a minute; the late end waits for owners no
    // longer than its own cap, or the hold would run out first.
    {"OwnerThatNeverLetsGo", SIGTERM, false, "urgent cleanup-while-busy "},
};

using StuckWindowThread = test::EndLogCaseTest<StuckCase>;

// The loop never runs, so its end never comes; the hooks run once, from the
// watcher, and the signal's own status ends the process.
TEST_P(StuckWindowThread, TheDeadlineRunsTheHooksAndTheSignalEndsTheProcess)
{
    const StuckCase& c = GetParam();
    EXPECT_EXIT(
        {
            // In the saver's order: the run's route first, the hooks after.
            TerminationSignals route(endOnTheLoop, nullptr, nullptr, kShortDeadline);
            test::installLoggingHooks(log_, 60'000);
            if (c.ownerLetsGo)
                test::startOwner(20);
            else
                test::g_busy = 1;
            std::raise(c.signal);
            holdWindowThread(kHoldMs);
            std::_Exit(9);
        },
        ::testing::KilledBySignal(c.signal), "");
    EXPECT_EQ(logOf(log_), c.log);
}

INSTANTIATE_TEST_SUITE_P(Signals, StuckWindowThread, ::testing::ValuesIn(kStuck),
                         [](const auto& info) { return std::string(info.param.name); });

// A window thread back well before the deadline ends the run on its loop as
// always; the route's end takes the deadline with it, so the process lives on
// past it and no hook runs.
TEST(TerminationDeadline, AWindowThreadBackInTimeEndsOnTheLoopAndNothingEndsTheProcessLater)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes where the parent looks
    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    constexpr TerminationDeadline deadline{1000, 1000};
    EXPECT_EXIT(
        {
            {
                TerminationSignals route(endOnTheLoop, nullptr, nullptr, deadline);
                test::installLoggingHooks(log, 1000);
                std::raise(SIGTERM);
                holdWindowThread(deadline.deadlineMs / 10);
                QCoreApplication::exec();
            }
            holdWindowThread(deadline.deadlineMs * 3 / 2);
            note("lived-on ");
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(logOf(log), "loop-end lived-on ");
}

}  // namespace
}  // namespace vs
