#include "shell/saver_session.h"

#include "display/main_frm.h"
#include "display/scheduler.h"
#include "platform/job_runner.h"
#include "feed/fetch/feed_finder.h"
#include "feed/saver_state.h"
#include "feed/fetch/temp_registry.h"
#include "platform/cursor.h"
#include "platform/native_window.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "shell/main_input.h"
#include "shell/secondary_windows.h"

#include <QCoreApplication>

namespace vs {

namespace {

// How often a preview looks at its host window: whether it is still there
// and, where it follows it, its size.
constexpr int kHostPollMs = 500;

}  // namespace

SaverSession::SaverSession(SaverState& state, const Platform& platform)
    : state_(state), platform_(platform), programEnd_(platform.cursor)
{
}

// The main window takes the engine and its download workers with it; a
// worker that was still letting go of its file has deleted it by then.
SaverSession::~SaverSession()
{
    main_.reset();
    RemoveTrackedTemporaries();
    // A worker left behind may still be in the feed's download: what it
    // uses stays until the process ends, as the platform's fetcher does.
    if (JobRunner::AbandonedWorkerCount() > 0)
        (void)feedFetcher_.release();
}

MainFrm& SaverSession::mainFrm()
{
    if (!main_) {
        main_ = std::make_unique<MainFrm>(state_, platform_);
        loadStep();
    }
    return *main_;
}

void SaverSession::loadStep()
{
    // Unloading the main window ends the program, whichever way it closes.
    connect(main_.get(), &MainFrm::unloading, this, &SaverSession::end);
    new MainInput(*main_, state_, platform_, programEnd_, [this] { end(); });
    if (state_.Mode == RunMode::FullScreen)
        secondaries_ = std::make_unique<SecondaryWindows>(state_, platform_.screens, programEnd_, [this] { end(); });
    // The engine: the window's 250 ms tick drives the refresh, the changes and the footer prompt.
    // Settings are read once at start, so the feed's address is fixed for the run.
    feedFetcher_ = std::make_unique<FeedFindingFetcher>(platform_.fetcher, state_.settings.FeedUrl);
    const Platform engine{platform_.clock,   platform_.random,  platform_.cursor,     platform_.screens,
                          *feedFetcher_,     platform_.browser, platform_.makeFetcher};
    engine_ = AttachScheduler(*main_, state_, engine);
    if (secondaries_)
        engine_->setSecondaryWindows(secondaries_->window(0), secondaries_->window(1));
}

void SaverSession::startFullScreen()
{
    MainFrm& w = mainFrm();
    native::SetTopmost(&w);
    native::SetSkipTaskbar(&w);
    // The primary monitor may lie anywhere on the desktop; the window follows
    // it when the monitors change.
    Screens& screens = platform_.screens;
    w.setGeometry(screens.primary());
    screens.onChanged(&w, [&w, &screens] { w.setGeometry(screens.primary()); });
    w.setWindowState(Qt::WindowNoState);
    w.show();
    w.activateWindow();  // keys go to the saver, not to what lies beneath
    programEnd_.hideCursor();
}

void SaverSession::startPreview(qint64 hostWindow, QSize ClientSize, bool followSize)
{
    MainFrm& w = mainFrm();
    w.setWindowTitle(QStringLiteral("Preview"));
    native::EmbedInto(&w, hostWindow, ClientSize);
    watchHost(hostWindow, followSize);
}

void SaverSession::watchHost(qint64 hostWindow, bool followSize)
{
    // Polled on the event loop: the host's events go to its own client, not to us.
    hostWatch_.setInterval(kHostPollMs);
    connect(&hostWatch_, &QTimer::timeout, this, [this, hostWindow, followSize] {
        const std::optional<QSize> size = native::ClientSize(hostWindow);
        if (!size)
            end();
        else if (followSize && !size->isEmpty() && *size != main_->size())
            main_->setGeometry(QRect(QPoint(0, 0), *size));
    });
    hostWatch_.start();
}

void SaverSession::end()
{
    hostWatch_.stop();
    if (engine_)
        engine_->stop();
    programEnd_.end();
    // What follows (workers letting go, the process ending) must not turn
    // away a new start.
    ReleaseInstanceLock();
}

}  // namespace vs
