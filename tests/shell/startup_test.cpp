/*
 * Runs the program's Main with different command lines and checks the mode, window, cursor count
 * and exit code that result. The fixture supplies a two-screen test platform and a settings file
 * in a temporary folder, and keeps the session that Main returns. Tests look at session_ to see
 * whether a run is going on: full screen leaves one, while configure and a failed preview leave
 * none. Settings have to be written before start is called, since Main reads them.
 */
#include "test_platform.h"

#include "display/main_frm.h"
#include "feed/saver_state.h"
#include "settings/settings_store.h"
#include "shell/saver_session.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace vs {
namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The instance lock and the settings stay inside the test's own folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
        // The variables belong to the whole process and are not restored, so they are set again
        // for every test, before Main can read them.
        qputenv("TEMP", QFile::encodeName(dir_.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.path()));
    }

    void TearDown() override
    {
        // The session goes first, so that it no longer exists when the loop below turns.
        session_.reset();
        // Ending the run asked the application to quit; one pass of the main
        // loop consumes that, so the next test starts clean.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QApplication::exec();
    }

    // The line as a host passes it in one argument.
    Startup start(const QString& commandLine)
    {
        // The session moves into the fixture to outlive this call, so the returned Startup carries
        // only the exit code. Starting again replaces the session held before.
        Startup s = Main({QStringLiteral("vitrasol"), commandLine}, state_, parts_.platform, store_);
        session_ = std::move(s.session);
        return Startup{nullptr, s.exitCode};
    }

    static int visibleTopLevels()
    {
        int n = 0;
        for (const QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() ? 1 : 0;
        return n;
    }

    // Order matters: store_ builds its path from dir_, and session_ comes last so that it is
    // destroyed before the state, platform and store that were handed to Main.
    QTemporaryDir dir_;
    SettingsStore store_{dir_.filePath("Zelmora.ini")};
    test::TestPlatform parts_{QList<QRect>{QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)}};
    SaverState state_;
    std::unique_ptr<SaverSession> session_;
};

TEST_F(StartupTest, FullScreenCoversThePrimaryScreenOnTopWithTheCursorHiddenOnce)
{
    ASSERT_TRUE(store_.write("ZamenjajNovico", "35"));
    start("/s");
    ASSERT_TRUE(session_);
    EXPECT_EQ(state_.Mode, RunMode::FullScreen);
    EXPECT_EQ(state_.settings.ChangeSeconds, 35.0f) << "settings are read first";
    EXPECT_TRUE(state_.TempDir.endsWith('/'));
    EXPECT_EQ(state_.CacheDir, dir_.filePath("vitrasol")) << "the user's cache, by the XDG rule";

    const MainFrm& w = session_->mainFrm();
    EXPECT_TRUE(w.isVisible());
    // Only the first of the two screens is covered. The size comes from the geometry, not from a
    // full-screen window state, as the next check shows.
    EXPECT_EQ(w.geometry(), QRect(0, 0, 1280, 800));
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.windowTitle(), kGuardTitle) << "the first instance takes the guard's title";
    // Hiding takes one off a count that rests at 0, so -1 means hidden exactly once.
    EXPECT_EQ(parts_.cursor.count(), -1);
    EXPECT_TRUE(parts_.cursor.hidden);
}

TEST_F(StartupTest, EndingShowsTheCursorOnceHoweverOftenItIsAsked)
{
    start("");
    ASSERT_TRUE(session_);
    session_->end();
    // The first end brings the count from -1 to 0; a second show would make it 1.
    session_->end();
    EXPECT_EQ(parts_.cursor.count(), 0);
    EXPECT_FALSE(parts_.cursor.hidden);
}

TEST_F(StartupTest, ClosingTheMainWindowEndsTheRun)
{
    start("/S");
    ASSERT_TRUE(session_);
    // The session is not ended directly here; the cursor count back at 0 shows that the close did
    // it.
    session_->mainFrm().close();
    EXPECT_EQ(parts_.cursor.count(), 0) << "the close went through the session's end";
}

TEST_F(StartupTest, PreviewWithoutAUsableWindowShowsNothingAndEnds)
{
    // No number, out of range, and a number naming no window (there is no X
    // server here, so no number names one).
    for (const char* line : {"/p", "/P 2147483648", "/p 12345678", "/p abc"}) {
        const Startup s = start(QString::fromLatin1(line));
        EXPECT_FALSE(session_) << line;
        EXPECT_EQ(s.exitCode, 0) << line;
        EXPECT_EQ(state_.Mode, RunMode::Preview) << line;
    }
    EXPECT_EQ(visibleTopLevels(), 0);
    EXPECT_EQ(parts_.cursor.count(), 0);
}

TEST_F(StartupTest, ConfigureShowsTheDialogModallyAndThenEnds)
{
    bool sawDialog = false;
    // Queued before start, because the modal dialog keeps Main from returning. The dialog's own
    // event loop fires the timer, and reject lets start go on.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            sawDialog = true;
            dialog->reject();
        }
    });
    const Startup s = start("/c:4711");
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(session_);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_EQ(state_.Mode, RunMode::Configure);
    EXPECT_EQ(parts_.cursor.count(), 0);
}

}  // namespace
}  // namespace vs
