// The hooks of the process end, run by each way a process can end. Each case
// ends a child process (a death test) and shows what the hooks did in it.
#include "platform/process_end.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace vs {
namespace {

// What the hooks saw, written out with async-signal-safe calls only.
char g_logPath[512];
std::atomic<int> g_busy{0};
std::atomic<bool> g_urgentRan{false};

void note(const char* text) noexcept
{
    const int fd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::write(fd, text, std::strlen(text));
    ::close(fd);
}

void urgent() noexcept
{
    g_urgentRan = true;
    note("urgent ");
}
int busy() noexcept { return g_busy.load(); }
void cleanup() noexcept { note(g_busy.load() == 0 ? "cleanup-after-owners " : "cleanup-while-busy "); }

QByteArray logOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A worker that holds its file until it is told to stop, as a download does
// until it is cut short.
void startOwner()
{
    g_busy = 1;
    std::thread([] {
        while (!g_urgentRan)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        g_busy = 0;
    }).detach();
}

void prepare(const QString& log)
{
    std::strncpy(g_logPath, QFile::encodeName(log).constData(), sizeof g_logPath - 1);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    InstallProcessEndHooks({&urgent, &busy, &cleanup}, 3000);
}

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

class ProcessEndTest : public ::testing::TestWithParam<EndingCase> {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");  // the child writes where the parent looks
        ASSERT_TRUE(dir_.isValid());
        log_ = dir_.filePath("log");
    }
    QTemporaryDir dir_;
    QString log_;
};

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
TEST(ProcessEnd, WaitForOwnersIsBounded)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes where the parent looks
    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    EXPECT_EXIT(
        {
            std::strncpy(g_logPath, QFile::encodeName(log).constData(), sizeof g_logPath - 1);
            InstallProcessEndHooks({&urgent, &busy, &cleanup}, 300);
            g_busy = 1;
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(logOf(log), "urgent cleanup-while-busy ");
}

// A run routes SIGTERM through its event loop. Once that loop has returned
// nobody reads the route: a second SIGTERM runs the hooks (the temporary
// files go) and then ends the process at once, as the signal does.
TEST(ProcessEnd, ASignalAfterTheEventLoopReturnedRunsTheHooksAndEnds)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes where the parent looks
    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    EXPECT_EXIT(
        {
            // In the saver's order: the run's route first, the hooks after.
            TerminationSignals route([] { QCoreApplication::exit(0); });
            std::strncpy(g_logPath, QFile::encodeName(log).constData(), sizeof g_logPath - 1);
            InstallProcessEndHooks({&urgent, &busy, &cleanup}, 300);
            std::raise(SIGTERM);  // the first: the loop ends the run
            QCoreApplication::exec();
            note("loop-returned ");
            std::raise(SIGTERM);
            std::_Exit(5);  // not reached when the signal ends the process
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(logOf(log), "loop-returned urgent cleanup-after-owners ");
}

// Ignored or already handled signals are not taken over.
TEST(ProcessEnd, LeavesSignalsThatAreNotAtTheirDefault)
{
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes where the parent looks
    QTemporaryDir dir;
    const QString log = dir.filePath("log");
    EXPECT_EXIT(
        {
            std::strncpy(g_logPath, QFile::encodeName(log).constData(), sizeof g_logPath - 1);
            std::signal(SIGHUP, SIG_IGN);
            InstallProcessEndHooks({&urgent, &busy, &cleanup}, 300);
            std::raise(SIGHUP);
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(4), "");
    EXPECT_EQ(logOf(log), "<none>");
}

}  // namespace
}  // namespace vs
