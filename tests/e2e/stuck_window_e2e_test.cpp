// The real saver's window thread held in the middle of a refresh (a preloaded
// library keeps its next wait for events asleep): a signal still ends the
// process within 3 s and its run folder goes with it. Held only briefly, the
// window thread ends the run its usual way.
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "x_display.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace vs::e2e {
namespace {

constexpr int kPictures = 8;
// What the host gives a saver, plus the test's own side of the measurement:
// waking this process and reaping the child on a busy two-core machine. The
// saver's own worst case (its deadline and the capped wait for owners) is
// 2.5 s, so the slack is never what makes a late end pass.
constexpr int kEndLimitMs = 3000 + 500;

struct Hold {
    const char* name;
    int signal;
    int holdMs;  // how long the window thread sleeps once held
    bool endsOnTheLoop;  // back in time for the run's usual end: exit status 0
};

void PrintTo(const Hold& h, std::ostream* os) { *os << h.name; }

const Hold kHolds[] = {
    {"Term", SIGTERM, 600'000, false},
    {"Int", SIGINT, 600'000, false},
    {"Hangup", SIGHUP, 600'000, false},
    {"Quit", SIGQUIT, 600'000, false},
    // Well inside the deadline, so a loaded machine still ends it the usual way.
    {"TermWhileHeldBriefly", SIGTERM, 500, true},
};

class StuckWindowTest : public ::testing::TestWithParam<Hold> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.isRunning()) << display_.startError().toStdString();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(server_.start());
        // Pictures that never come: each worker keeps its file open until the end cuts it short.
        ASSERT_TRUE(ServeFeedOfPictures(server_, home_.path(), kPictures, {.behaviour = test::Behaviour::NeverAnswer}));
    }

    VirtualDisplay display_;
    QTemporaryDir home_;
    test::TestHttpServer server_;
};

TEST_P(StuckWindowTest, ASignalEndsTheProcessWithin3sAndLeavesNoFile)
{
    const Hold& hold = GetParam();
    const QString trigger = home_.filePath("hold");
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path(),
                       {{"LD_PRELOAD", VS_HOLD_WINDOW_SHIM},
                        {"VS_HOLD_WINDOW_TRIGGER", trigger},
                        {"VS_HOLD_WINDOW_MS", QString::number(hold.holdMs)}});
    saver.leaveNoCoreFile();
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return test::RunTempFiles(home_.path()).size() >= 3; }, 20000))
        << saver.process.readAll().toStdString();
    ASSERT_TRUE(QFile(trigger).open(QIODevice::WriteOnly));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(trigger + ".held"); }, 10000)) << "the window thread was not held";
    ASSERT_FALSE(test::RunTempFiles(home_.path()).isEmpty());

    QElapsedTimer t;
    t.start();
    ASSERT_EQ(::kill(pid_t(saver.process.processId()), hold.signal), 0);
    ASSERT_TRUE(saver.process.waitForFinished(15000)) << "still running";
    const qint64 elapsed = t.elapsed();
    std::cout << "[ figure   ] " << hold.name << ": ended " << elapsed << " ms after the signal\n";
    EXPECT_LT(elapsed, kEndLimitMs);
    if (hold.endsOnTheLoop) {
        EXPECT_TRUE(saver.endedCleanly()) << "exit " << saver.process.exitCode();
    } else {
        EXPECT_EQ(saver.process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(saver.process.exitCode(), hold.signal);
    }
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, StuckWindowTest, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vs::e2e
