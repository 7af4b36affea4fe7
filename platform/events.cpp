#include "platform/events.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace vs {

namespace {

// Re-read the clock at least this often, so a clock moved by others (a test's
// fake clock) is noticed and a long wait never oversleeps by much.
constexpr qint64 kRecheckMs = 250;

}  // namespace

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void waitForEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void wakeEventWait()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

void waitSeconds(const Clock& clock, double seconds)
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    const qint64 end = clock.monotonicMs() + static_cast<qint64>(seconds * 1000.0);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (qint64 left = end - clock.monotonicMs(); left > 0; left = end - clock.monotonicMs()) {
        timer.start(static_cast<int>(std::min(left, kRecheckMs)));
        loop.exec();
        // The loop also returns when the program is told to quit: then the
        // timer is still pending and the wait ends early.
        if (timer.isActive() || QCoreApplication::closingDown())
            return;
    }
}

}  // namespace vs
