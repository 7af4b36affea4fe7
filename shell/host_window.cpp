/*
 * Runs the saver inside a window owned by another program. StartHosted measures the host, starts a
 * preview session in it and attaches a HostSizeFollower, whose timer then compares sizes and
 * resizes the embedded window.
 */
#include "shell/host_window.h"

#include "display/main_frm.h"
#include "platform/native_window.h"
#include "shell/saver_session.h"

#include <QWidget>

namespace vs {

HostSizeFollower::HostSizeFollower(QWidget& window, qint64 hostWindow, QObject* parent)
    : QObject(parent), window_(window), host_(hostWindow)
{
    // Polled on the event loop: the host's events go to its own client, not to us.
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &HostSizeFollower::poll);
    timer_.start();
}

void HostSizeFollower::poll()
{
    const std::optional<QSize> size = native::clientSize(host_);
    // An unreadable or empty size leaves the window as it is.
    if (size && !size->isEmpty() && *size != window_.size())
        window_.setGeometry(QRect(QPoint(0, 0), *size));
}

std::unique_ptr<SaverSession> StartHosted(qint64 hostWindow, SaverState& state, const Platform& platform)
{
    // Measured before the session exists, so a failure builds no windows.
    const std::optional<QSize> size = native::clientSize(hostWindow);
    if (!size)
        return nullptr;
    auto session = std::make_unique<SaverSession>(state, platform);
    session->startPreview(hostWindow, *size);
    // The session is the follower's parent and deletes it.
    new HostSizeFollower(session->mainFrm(), hostWindow, session.get());
    return session;
}

}  // namespace vs
