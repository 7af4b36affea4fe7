/*
 * Ends a run with an Escape release and checks what the end takes along: windows, timers and
 * tracked temporary files, and then that later keys have no effect. The leftover file is tracked
 * before the run starts, so the end alone must delete it and empty the registry.
 */
#include "controls.h"
#include "saver_run.h"

#include "display/dual_mon_frm.h"
#include "feed/fetch/temp_registry.h"
#include "shell/program_end.h"
#include "shell/secondary_windows.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::releaseKey;
using test::SaverRun;

TEST(ProgramEnd, EveryWindowClosesEveryTimerStopsAndTrackedFilesGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString leftover = dir.filePath("~abcdefghijklmnopqrs.jpg");
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const int slot = TrackTempFile(leftover);
    ASSERT_GE(slot, 0);

    // A second monitor to the right gives window 1 a place of its own; both secondary windows are
    // still open at the key release, as no event loop has run their probes.
    SaverRun run(RunMode::FullScreen, {QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)});
    SecondaryWindows& s = *run.session->secondaryWindows();
    releaseKey(run.main(), Qt::Key_Escape);

    EXPECT_TRUE(run.ended());
    EXPECT_FALSE(QFile::exists(leftover)) << "a file a refresh left half-way is removed";
    EXPECT_EQ(TrackedTempFileCount(), 0);
    UntrackTempFile(slot);  // what the file's owner does when it lets go
    for (QWidget* w : {static_cast<QWidget*>(&run.main()), static_cast<QWidget*>(s.window(0)),
                       static_cast<QWidget*>(s.window(1))})
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
    EXPECT_FALSE(test::Child<QTimer>(run.main(), "Timer1").isActive());
    EXPECT_FALSE(test::Child<QTimer>(run.main(), "Timer2").isActive());
    EXPECT_FALSE(test::Child<QTimer>(*s.window(1), "Timer1").isActive());
}

TEST(ProgramEnd, NoHandlerActsAfterTheEnd)
{
    SaverRun run;
    releaseKey(run.main(), Qt::Key_Escape);
    ASSERT_TRUE(run.ended());
    // Events still queued for the window find the run over.
    run.state.news.CurrentIndex = 5;
    // Right pages in a live run, so the index of 5 set above shows that the handler returned
    // without acting.
    releaseKey(run.main(), Qt::Key_Right);
    releaseKey(run.main(), Qt::Key_Space);
    EXPECT_EQ(run.state.news.CurrentIndex, 5.0f);
    EXPECT_TRUE(run.browser.opened.isEmpty());
    EXPECT_EQ(run.cursor.count(), 0) << "the cursor was shown once";
}

}  // namespace
}  // namespace vs
