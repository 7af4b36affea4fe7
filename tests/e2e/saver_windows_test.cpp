/*
 * Starts the real saver as a separate process on a virtual display and judges it from outside, by
 * the windows the X server reports, its exit status and whether it still runs. Full-screen tests
 * look for a viewable window titled Zelmora. Preview tests create a host window, pass its id on
 * the command line and look for a child titled Preview. Windows appear some time after the start,
 * so a test waits for one before it reads geometry, parent or stacking.
 */
#include "e2e_fixture.h"
#include "saver_process.h"

#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vs::e2e {
namespace {

const QString kSaver = QStringLiteral(VITRASOL_PATH);
constexpr int kShowMs = 15000;
constexpr int kEndMs = 10000;

using FullScreen = E2eTest;

TEST_F(FullScreen, CoversTheScreenAtTheOriginAboveOtherWindows)
{
    const quint64 other = x_.createWindow(QRect(100, 100, 400, 300), "Other");
    ProgramRun& saver = run(kSaver, {"/s"});
    quint64 w = 0;
    // The condition also stores the id, so w names the found window in the checks below.
    ASSERT_TRUE(waitUntil([&] { return (w = viewableWindowTitled("Zelmora")) != 0; }, kShowMs))
        << saver.output().toStdString();

    // Geometry is relative to the parent, so this means the screen's corner only together with the
    // next check, that the parent is the root.
    EXPECT_EQ(x_.geometry(w), QRect(0, 0, 1280, 800));
    EXPECT_EQ(x_.parentOf(w), x_.root());
    EXPECT_GT(x_.stackingIndex(w), x_.stackingIndex(other));
    const QStringList state = x_.netWmState(w);
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.join(' ').toStdString();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.join(' ').toStdString();
    EXPECT_TRUE(saver.isRunning());
}

TEST_F(FullScreen, ASecondInstanceIsTurnedAwayWhileTheFirstRuns)
{
    ProgramRun& first = run(kSaver, {"/S"});
    // The first saver must be on show before the second starts, since the lock alone does not turn
    // a start away.
    ASSERT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, kShowMs))
        << first.output().toStdString();

    ProgramRun& second = run(kSaver, {"/s"});
    ASSERT_TRUE(second.waitForEnd(kEndMs)) << "the second saver kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(x_.findByTitle("Zelmora").size(), 1);
    EXPECT_TRUE(first.isRunning());
}

// A saver whose end lingers (a worker still letting go) leaves its window
// unmapped for a moment, and an older saver may still hold the lock then.
// Only a saver on show turns a new start away.
TEST_F(FullScreen, ALingeringEndDoesNotTurnAwayANewStart)
{
    const quint64 lingering = x_.createWindow(QRect(0, 0, 1280, 800), "Zelmora");
    x_.unmapWindow(lingering);
    QDir(home_.path()).mkpath("run");
    // The flock belongs to this open file, so the test holds it against the saver until close.
    // O_CLOEXEC keeps the descriptor out of the saver, which would otherwise inherit the lock.
    const int lock = ::open(QFile::encodeName(home_.filePath("run/vitrasol.lock")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    ProgramRun& saver = run(kSaver, {"/s"});
    EXPECT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, kShowMs))
        << saver.output().toStdString();
    EXPECT_TRUE(saver.isRunning());
    ::close(lock);
}

class Preview : public E2eTest {
protected:
    // Returns 0 after a non-fatal failure when no preview shows in time, so callers must check the
    // id before they use it.
    quint64 waitForPreviewIn(quint64 host, ProgramRun& saver)
    {
        quint64 found = 0;
        waitUntil([&] {
            for (quint64 w : x_.children(host)) {
                if (x_.isViewable(w) && x_.findByTitle("Preview").contains(w))
                    found = w;
            }
            return found != 0;
        }, kShowMs);
        EXPECT_NE(found, 0u) << saver.output().toStdString();
        return found;
    }
};

TEST_F(Preview, BecomesAChildOfTheHostAtItsClientSize)
{
    for (const bool spaced : {true, false}) {
        const quint64 host = x_.createWindow(QRect(50, 60, 320, 240), "Host");
        const QString id = QString::number(host);
        // The id may be its own argument or joined to the switch: "/p 123" or "/p123".
        ProgramRun& saver = spaced ? run(kSaver, {"/p", id}) : run(kSaver, {"/p" + id});
        const quint64 w = waitForPreviewIn(host, saver);
        ASSERT_NE(w, 0u);
        // The host stands at 50,60, yet 0,0 is right: the position counts from the host's corner.
        EXPECT_EQ(x_.geometry(w), QRect(0, 0, 320, 240)) << "spaced " << spaced;
        EXPECT_EQ(x_.parentOf(w), host);
        x_.destroyWindow(host);
        // Waiting here also keeps this round's saver from running into the next one.
        EXPECT_TRUE(saver.waitForEnd(kEndMs)) << "spaced " << spaced;
    }
}

TEST_F(Preview, EndsWhenTheHostWindowGoesAway)
{
    const quint64 host = x_.createWindow(QRect(0, 0, 200, 150), "Host");
    ProgramRun& saver = run(kSaver, {"/p", QString::number(host)});
    ASSERT_NE(waitForPreviewIn(host, saver), 0u);
    EXPECT_TRUE(saver.isRunning());
    x_.destroyWindow(host);
    ASSERT_TRUE(saver.waitForEnd(kEndMs)) << "the preview outlived its host";
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
}

TEST_F(Preview, WithoutAWindowToDrawInShowsNothingAndEnds)
{
    const quint64 gone = x_.createWindow(QRect(0, 0, 100, 100), "Gone");
    x_.destroyWindow(gone);
    const int before = viewableTopLevels();
    // No id, the id of a destroyed window, 2^31 and zero. X ids leave the top three bits clear, so
    // 2^31 can name no window.
    for (const QStringList& args : {QStringList{"/p"}, QStringList{"/p", QString::number(gone)},
                                    QStringList{"/P", "2147483648"}, QStringList{"/p", "0"}}) {
        ProgramRun& saver = run(kSaver, args);
        ASSERT_TRUE(saver.waitForEnd(kEndMs)) << args.join(' ').toStdString();
        EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(saver.exitCode(), 0);
    }
    EXPECT_EQ(viewableTopLevels(), before);
    EXPECT_TRUE(x_.findByTitle("Preview").isEmpty());
}

// A Wayland desktop runs the saver's X11 windows through XWayland. Qt would
// take its Wayland platform there when that plugin is installed; the saver
// picks X11 itself, so its window reaches the X server and takes keys.
using UnderWayland = ServerTest<WestonDisplay>;

TEST_F(UnderWayland, ShowsThroughXWaylandAndEndsOnAKey)
{
    // The extra entries go in after the private environment, so they win over entries of the same
    // name and present a Wayland session to the saver.
    SaverProcess saver(kSaver, display_.name(), home_.path(),
                       {{"QT_QPA_PLATFORM", ""}, {"XDG_SESSION_TYPE", "wayland"},
                        {"WAYLAND_DISPLAY", display_.waylandSocket()}});
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, 4000))
        << "no saver window in the X tree: " << saver.process.readAll().toStdString();
    // A saver that shows and then ends by itself would pass the key check below; the pause and the
    // running check rule that out.
    QThread::msleep(1500);
    ASSERT_TRUE(saver.running());
    ASSERT_TRUE(sendKey(display_.name(), "q"));
    EXPECT_TRUE(saver.process.waitForFinished(5000)) << "the key did not reach the saver";
    EXPECT_TRUE(saver.endedCleanly());
}

}  // namespace
}  // namespace vs::e2e
