// The hooks of the process end, run by each way a process can end. Each case
// ends a child process (a death test) and shows what the hooks did in it.
#include "end_log.h"
#include "platform/process_end.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace vs {
namespace {

using test::g_busy;
using test::logOf;
using test::note;

void startOwner() { test::startOwner(200); }
void prepare(const QString& log) { test::installLoggingHooks(log, 3000); }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
#else
constexpr bool kUnderAsan = false;
#endif

struct EndingCase {
    const char* name;
    void (*end)();
    int signal;  // 0: exits with status 3
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

using ProcessEndTest = test::EndLogCaseTest<EndingCase>;
class ProcessEnd : public test::EndLogTest {};

// The owner stops only once the urgent hook ran; the cleanup comes after it,
// whichever way the process ends.
TEST_P(ProcessEndTest, UrgentThenOwnersThenCleanup)
{
    const EndingCase& c = GetParam();
    if (kUnderAsan && c.signal == SIGSEGV)
        GTEST_SKIP() << "the sanitizer takes SIGSEGV for itself, so the hooks leave it alone";
    const auto child = [&] {
        prepare(log_);
        startOwner();
        c.end();
        std::_Exit(99);  // not reached when the ending works
    };
    if (c.signal)
        EXPECT_EXIT(child(), ::testing::KilledBySignal(c.signal), "");
    else
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(logOf(log_), "urgent cleanup-after-owners ");
}

// Deep enough to run out of any thread's stack; called through a pointer
// the compiler cannot see through, so it neither folds nor warns about it.
int recurse(int depth);
int (*volatile g_recurse)(int) = recurse;

[[gnu::noinline]] int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return g_recurse(depth + 1) + frame[0];
}

const EndingCase kEndings[] = {
    {"Exit", [] { std::exit(3); }, 0},
    {"QuickExit", [] { std::quick_exit(3); }, 0},
    // As a library's thread would end the process.
    {"ExitFromAnotherThread", [] { std::thread([] { std::exit(3); }).join(); }, 0},
    {"Abort", [] { std::abort(); }, SIGABRT},
    {"SegmentationFault", [] { std::raise(SIGSEGV); }, SIGSEGV},
    {"StackOverflow", [] { recurse(0); }, SIGSEGV},
    {"Hangup", [] { std::raise(SIGHUP); }, SIGHUP},
    {"Quit", [] { std::raise(SIGQUIT); }, SIGQUIT},
    {"Term", [] { std::raise(SIGTERM); }, SIGTERM},
};

INSTANTIATE_TEST_SUITE_P(Endings, ProcessEndTest, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// An owner that never lets go (its thread is the one that ended the process)
// delays the end by the bound only.
TEST_F(ProcessEnd, WaitForOwnersIsBounded)
{
    EXPECT_EXIT(
        {
            test::installLoggingHooks(log_, 300);
            g_busy = 1;
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(logOf(log_), "urgent cleanup-while-busy ");
}

// A run routes SIGTERM through its event loop. Once that loop has returned
// nobody reads the route: a second SIGTERM runs the hooks (the temporary
// files go) and then ends the process at once, as the signal does.
TEST_F(ProcessEnd, ASignalAfterTheEventLoopReturnedRunsTheHooksAndEnds)
{
    EXPECT_EXIT(
        {
            // In the saver's order: the run's route first, the hooks after.
            TerminationSignals route([] { QCoreApplication::exit(0); });
            test::installLoggingHooks(log_, 300);
            std::raise(SIGTERM);  // the first: the loop ends the run
            QCoreApplication::exec();
            note("loop-returned ");
            std::raise(SIGTERM);
            std::_Exit(5);  // not reached when the signal ends the process
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(logOf(log_), "loop-returned urgent cleanup-after-owners ");
}

// Ignored or already handled signals are not taken over.
TEST_F(ProcessEnd, LeavesSignalsThatAreNotAtTheirDefault)
{
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            test::installLoggingHooks(log_, 300);
            std::raise(SIGHUP);
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(4), "");
    EXPECT_EQ(logOf(log_), "<none>");
}

}  // namespace
}  // namespace vs
