// How a host's window number is read, the watch on that window, and how a
// termination signal reaches the one end path.
#include "event_wait.h"
#include "test_platform.h"

#include "controls.h"
#include "display/main_frm.h"
#include "feed/saver_state.h"
#include "feed/fetch/temp_registry.h"
#include "platform/termination_signals.h"
#include "shell/command_line.h"
#include "shell/saver_session.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>

namespace vs {
namespace {

struct NumberCase {
    const char* text;
    std::optional<qint64> expected;
};

class ParseWindowNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseWindowNumberTest, ReadsHexOrDecimalAndRejectsTheRest)
{
    EXPECT_EQ(ParseWindowNumber(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, ParseWindowNumberTest, ::testing::Values(
    NumberCase{"0x1a00007", 0x1a00007},
    NumberCase{"0X1A00007", 0x1a00007},
    NumberCase{" 27262983 ", 27262983},
    NumberCase{"0012", 12},  // decimal, not octal
    NumberCase{"4294967295", 4294967295LL},
    NumberCase{"0xffffffff", 0xffffffffLL},
    NumberCase{"4294967296", std::nullopt},
    NumberCase{"0x100000000", std::nullopt},
    NumberCase{"0", std::nullopt},
    NumberCase{"0x0", std::nullopt},
    NumberCase{"0x", std::nullopt},
    NumberCase{"0xg1", std::nullopt},
    NumberCase{"-5", std::nullopt},
    NumberCase{"+5", std::nullopt},
    NumberCase{"12abc", std::nullopt},
    NumberCase{"1 2", std::nullopt},
    NumberCase{"", std::nullopt},
    NumberCase{"\xd9\xa3", std::nullopt}));  // a digit, but not an ASCII one

struct RequestCase {
    const char* commandLine;
    const char* environment;
    std::optional<qint64> expected;
};

class HostWindowTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(HostWindowTest, ArgumentFirstThenEnvironment)
{
    const RequestCase& c = GetParam();
    const CommandLine parsed =
        ParseCommandLine({QStringLiteral("vitrasol"), QString::fromUtf8(c.commandLine)}, QString::fromUtf8(c.environment));
    EXPECT_EQ(parsed.hostWindow, c.expected)
        << '"' << c.commandLine << "\" with \"" << c.environment << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, HostWindowTest, ::testing::Values(
    RequestCase{"--root", "0x1a00007", 0x1a00007},
    RequestCase{"-root", "27262983", 27262983},
    RequestCase{"", "0x42", 0x42},
    RequestCase{"--window-id 0x42", "", 0x42},
    RequestCase{"-window-id 66", "0x99", 66},
    RequestCase{"--root --window-id=0x42", "", 0x42},
    RequestCase{"-window-id=66", "", 66},
    RequestCase{"--window-id", "0x99", 0x99},       // no value: the environment
    RequestCase{"--window-id junk", "0x99", 0x99},  // a bad value: the same
    RequestCase{"--window-id junk", "", std::nullopt},
    RequestCase{"-root", "", std::nullopt},
    RequestCase{"-root", "garbage", std::nullopt},
    RequestCase{"", "  ", std::nullopt},
    RequestCase{"--WINDOW-ID 0x42", "", std::nullopt},
    RequestCase{"--window-idx 0x42", "", std::nullopt}));

// One saver run on test parts, as the host starts it: a preview-like
// session whose end the signals reach.
struct SignalledRun : test::TestPlatform {
    explicit SignalledRun(RunMode mode = RunMode::Preview)
    {
        state.Mode = mode;
        session = std::make_unique<SaverSession>(state, platform);
        test::Child<QTimer>(session->mainFrm(), "Timer1").stop();
        if (mode == RunMode::FullScreen) {
            session->startFullScreen();  // hides the cursor
        } else {
            session->mainFrm().setGeometry(0, 0, 320, 240);
            session->mainFrm().show();
        }
    }
    ~SignalledRun()
    {
        termination.reset();
        session.reset();
        // An end told the event loops to leave; one pass takes that back.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QApplication::exec();
    }

    SaverState state;
    std::unique_ptr<SaverSession> session;
    std::unique_ptr<TerminationSignals> termination;
};

class TerminationSignalTest : public ::testing::TestWithParam<std::tuple<int, RunMode>> {};

TEST_P(TerminationSignalTest, HandlerDefersToTheEventLoopWhichRunsTheEnd)
{
    const auto [signalNumber, mode] = GetParam();
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    SignalledRun run(mode);
    const int cursorBefore = mode == RunMode::FullScreen ? -1 : 0;
    ASSERT_EQ(run.cursor.count(), cursorBefore);
    run.termination = std::make_unique<TerminationSignals>([&run] { run.session->end(); });
    ASSERT_TRUE(run.termination->isActive());
    // A download in flight: its file is tracked.
    const QString partial = temp.filePath("~TXL15M0000ABCDEFGHI.jpg");
    ScopedTempFile file(partial);
    ASSERT_TRUE(QFile(partial).open(QIODevice::WriteOnly));

    ASSERT_EQ(std::raise(signalNumber), 0);
    // The handler itself ends nothing: the process lives on to the event loop.
    EXPECT_FALSE(run.session->hasEnded());
    EXPECT_TRUE(test::RunEventsUntil([&] { return run.session->hasEnded(); }, 2000));
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_FALSE(run.session->mainFrm().isVisible());
    // The cursor comes back once, in full screen where the run hid it.
    EXPECT_EQ(run.cursor.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest,
                         ::testing::Combine(::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                                            ::testing::Values(RunMode::Preview, RunMode::FullScreen)),
                         [](const auto& info) {
                             const int n = std::get<0>(info.param);
                             return std::string(n == SIGTERM ? "Term" : n == SIGINT ? "Int" : n == SIGHUP ? "Hup" : "Quit")
                                 + (std::get<1>(info.param) == RunMode::FullScreen ? "FullScreen" : "Hosted");
                         });

TEST(TerminationSignals, SeveralSignalsEndOnce)
{
    SignalledRun run;
    int ends = 0;
    run.termination = std::make_unique<TerminationSignals>([&] { ++ends; run.session->end(); });
    for (int i = 0; i < 100; ++i)
        std::raise(SIGTERM);
    test::RunEventsUntil([&] { return false; }, 300);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(run.session->hasEnded());
}

// There is no X server here, so no number names a window: the watch finds
// the host gone and ends the run, whether or not it follows the host's size.
TEST(HostWatch, APreviewEndsWhenItsHostIsGone)
{
    for (const bool followSize : {false, true}) {
        SignalledRun run;
        run.session->startPreview(0x1a00007, QSize(320, 240), followSize);
        EXPECT_FALSE(run.session->hasEnded()) << "the host is looked at on the event loop";
        EXPECT_TRUE(test::RunEventsUntil([&] { return run.session->hasEnded(); }, 5000)) << "followSize " << followSize;
        EXPECT_FALSE(run.session->mainFrm().isVisible());
    }
}

}  // namespace
}  // namespace vs
