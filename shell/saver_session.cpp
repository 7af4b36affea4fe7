#include "shell/saver_session.h"

#include "display/main_frm.h"
#include "display/scheduler.h"
#include "feed/saver_state.h"
#include "platform/cursor.h"
#include "platform/native_window.h"
#include "platform/platform.h"
#include "platform/screens.h"

#include <QCoreApplication>

namespace vs {

namespace {

// How often a preview checks that its host window is still there.
constexpr int kHostPollMs = 1000;

}  // namespace

SaverSession::SaverSession(SaverState& state, const Platform& platform)
    : state_(state), platform_(platform)
{
}

SaverSession::~SaverSession() = default;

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
    // The engine: Timer1 drives the refresh, the changes and the footer prompt.
    AttachScheduler(*main_, state_, platform_);
}

void SaverSession::startFullScreen()
{
    MainFrm& w = mainFrm();
    native::setTopmost(&w);
    native::setSkipTaskbar(&w);
    w.setGeometry(QRect(QPoint(0, 0), platform_.screens.primary().size()));
    w.setWindowState(Qt::WindowNoState);
    w.show();
    w.activateWindow();  // keys go to the saver, not to what lies beneath
    platform_.cursor.show(false);
    cursorHidden_ = true;
}

void SaverSession::startPreview(qint64 hostWindow, QSize clientSize)
{
    MainFrm& w = mainFrm();
    w.setWindowTitle(QStringLiteral("Preview"));
    native::embedInto(&w, hostWindow, clientSize);
    watchHost(hostWindow);
}

void SaverSession::watchHost(qint64 hostWindow)
{
    hostWatch_.setInterval(kHostPollMs);
    connect(&hostWatch_, &QTimer::timeout, this, [this, hostWindow] {
        if (!native::windowExists(hostWindow))
            end();
    });
    hostWatch_.start();
}

void SaverSession::end()
{
    if (ending_)
        return;
    ending_ = true;
    hostWatch_.stop();
    if (cursorHidden_) {
        platform_.cursor.show(true);
        cursorHidden_ = false;
    }
    QCoreApplication::exit(0);
}

}  // namespace vs
