// The real saver drawing inside a window it was handed, as an XScreenSaver
// host hands it one, and its end on SIGTERM and SIGINT.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "timing.h"

#include <QElapsedTimer>
#include <csignal>

namespace vs::e2e {
namespace {

// Each test puts a host window on the virtual display, or none, and starts the real program with
// the host's id in an argument or the environment. The program reads its feed and picture from a
// local server whose address goes into the settings first. Progress is seen only from outside, by
// polling window properties, screen pixels or temporary files until a time limit. The signal tests
// then time the end of the process and check what it left in its home directory.
const QColor kPictureColour(230, 0, 230);
// The card's picture frame is 147 x 111 pixels; most of it must show.
constexpr int kPicturePixels = 8000;

class HostedSaverTest : public E2eTest {
protected:
    // The order matters: the server must be running before its addresses are asked for, the feed
    // carries the picture's address, and the settings must be there before a test starts the
    // saver.
    void SetUp() override
    {
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        server_.setRoute("/pic.jpg", test::Route::ok(test::JpegBytes(kPictureColour), "image/jpeg"));
        server_.setRoute("/feed.xml", test::Route::ok(test::FeedBytes({{"Prva", server_.url("/pic.jpg").toLatin1()}})));
        writeSettings({{"Link", server_.url("/feed.xml")}});
    }

    // The process is kept in the fixture, so it outlives this call. A failed start is only
    // recorded here, because gtest's fatal assertions need a function returning void.
    SaverProcess& startSaver(const QStringList& arguments, const QList<QPair<QString, QString>>& environment = {})
    {
        saver_ = std::make_unique<SaverProcess>(VITRASOL_PATH, display_.name(), home_.path(), environment);
        EXPECT_TRUE(saver_->start(arguments));
        return *saver_;
    }

    // The saver's window inside host (its title in a host's window is "Preview").
    quint64 embeddedIn(quint64 host) const
    {
        // Another window may bear the same title, so only a viewable direct child of host counts.
        // Zero means not there yet, which lets callers poll.
        for (quint64 w : x_.findByTitle("Preview")) {
            if (x_.parentOf(w) == host && x_.isViewable(w))
                return w;
        }
        return 0;
    }

    bool pictureShownIn(QRect area)
    {
        const QImage screen = grabScreen(display_.name(), home_.path());
        // Only the given area is counted, so the colour elsewhere on the screen cannot pass. A
        // failed grab counts as not shown and the caller tries again.
        return !screen.isNull() && pixelsNear(screen.copy(area), kPictureColour) >= kPicturePixels;
    }


    test::TestHttpServer server_;
    // Declared after the server, so it is destroyed first and the server outlives the saver
    // process object.
    std::unique_ptr<SaverProcess> saver_;
};

TEST_F(HostedSaverTest, DrawsCardsInsideTheWindowIdAndFollowsItsSize)
{
    const QRect hostRect(100, 80, 640, 480);
    const quint64 host = x_.createWindow(hostRect, "Host");
    startSaver({"--window-id", "0x" + QString::number(host, 16)});

    quint64 saver = 0;
    // The lambda also stores the id it finds, which the geometry checks below need.
    ASSERT_TRUE(waitUntil([&] { return (saver = embeddedIn(host)) != 0; }, 15000)) << saver_->process.readAll().toStdString();
    // The position is relative to the host: 0, 0 here although the host itself sits at 100, 80.
    EXPECT_EQ(x_.geometry(saver), QRect(0, 0, 640, 480));
    EXPECT_TRUE(waitUntil([&] { return pictureShownIn(hostRect); }, 15000));
    // No full-screen window and no secondary windows: the host alone is on show.
    EXPECT_EQ(viewableTopLevels(), 1);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess resize;
    // Overrides any inherited DISPLAY, so that xdotool resizes the host on the virtual display.
    env.insert("DISPLAY", display_.name());
    resize.setProcessEnvironment(env);
    resize.start("xdotool", {"windowsize", QString::number(host), "800", "600"});
    ASSERT_TRUE(resize.waitForFinished(10000));
    EXPECT_TRUE(waitUntil([&] { return x_.geometry(saver).size() == QSize(800, 600); }, 3000))
        << "saver stays at " << x_.geometry(saver).width() << "x" << x_.geometry(saver).height();
    EXPECT_TRUE(saver_->running());
}

TEST_F(HostedSaverTest, EnvironmentWindowInDecimalWithRoot)
{
    const quint64 host = x_.createWindow(QRect(0, 0, 500, 400), "Host");
    startSaver({"-root"}, {{"XSCREENSAVER_WINDOW", QString::number(host)}});
    quint64 saver = 0;
    ASSERT_TRUE(waitUntil([&] { return (saver = embeddedIn(host)) != 0; }, 15000));
    EXPECT_EQ(x_.geometry(saver), QRect(0, 0, 500, 400));
}

struct GarbageCase {
    const char* name;
    QStringList arguments;
    QString environment;
};

// gtest prints the parameter through this in its messages, giving the case's name.
void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.name; }

class HostedGarbageTest : public HostedSaverTest, public ::testing::WithParamInterface<GarbageCase> {};

// What names no window is ignored, and the usual rules run the saver full screen.
TEST_P(HostedGarbageTest, RunsFullScreen)
{
    startSaver(GetParam().arguments, {{"XSCREENSAVER_WINDOW", GetParam().environment}});
    quint64 w = 0;
    ASSERT_TRUE(waitUntil([&] { return (w = viewableWindowTitled("Zelmora")) != 0; }, 15000));
    EXPECT_EQ(x_.geometry(w).size(), QSize(1280, 800));
    EXPECT_TRUE(x_.findByTitle("Preview").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, HostedGarbageTest, ::testing::Values(
    GarbageCase{"GarbageEnvironment", {"-root"}, "garbage"},
    GarbageCase{"NegativeEnvironment", {"--root"}, "-42"},
    GarbageCase{"GarbageWindowId", {"--window-id", "0xZZ"}, ""},
    GarbageCase{"WindowIdWithoutNumber", {"-window-id"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class HostedSignalTest : public HostedSaverTest, public ::testing::WithParamInterface<int> {
protected:
    // Call it only while the saver runs: QProcess gives process id 0 otherwise, and kill with 0
    // signals the caller's whole process group.
    void sendSignal() { ASSERT_EQ(::kill(pid_t(saver_->process.processId()), GetParam()), 0); }
};

TEST_P(HostedSignalTest, WhileShowingEndsCleanlyAtOnce)
{
    const QRect hostRect(0, 0, 640, 480);
    const quint64 host = x_.createWindow(hostRect, "Host");
    startSaver({"--root"}, {{"XSCREENSAVER_WINDOW", "0x" + QString::number(host, 16)}});
    // With the picture on screen, start-up and download are over, so the time below measures the
    // end alone.
    ASSERT_TRUE(waitUntil([&] { return pictureShownIn(hostRect); }, 20000));
    QElapsedTimer t;
    t.start();
    sendSignal();
    ASSERT_TRUE(saver_->process.waitForFinished(5000));
    EXPECT_TRUE(test::WithinMs("end on a signal", t.elapsed(), 1000));
    EXPECT_TRUE(saver_->endedCleanly()) << "exit " << saver_->process.exitCode();
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

// The feed answers after six seconds: the signal comes while its file
// exists, cuts the download short, and the end does not wait for the answer.
TEST_P(HostedSignalTest, DuringADownloadEndsWithoutWaitingForItAndLeavesNoFile)
{
    test::Route slow = test::Route::ok(test::FeedBytes({{"Prva", {}}}));
    slow.delayMs = 6000;
    // Replaces the quick feed from SetUp under the same address, so the settings still hold.
    server_.setRoute("/feed.xml", slow);
    const quint64 host = x_.createWindow(QRect(0, 0, 640, 480), "Host");
    startSaver({"--root"}, {{"XSCREENSAVER_WINDOW", QString::number(host)}});
    ASSERT_TRUE(waitUntil([&] { return !test::RunTempFiles(home_.path()).isEmpty(); }, 15000));
    QElapsedTimer t;
    t.start();
    sendSignal();
    // Longer than the six second delay, so a saver that did wait for the answer still finishes
    // here and fails on the 2500 ms limit below, with its time measured.
    ASSERT_TRUE(saver_->process.waitForFinished(8000));
    EXPECT_TRUE(test::WithinMs("end on a signal during a download", t.elapsed(), 2500));
    EXPECT_TRUE(saver_->endedCleanly()) << "exit " << saver_->process.exitCode();
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, HostedSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Int"; });

}  // namespace
}  // namespace vs::e2e
