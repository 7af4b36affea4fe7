/*
 * Waits for a monotonic deadline in short single-shot steps; each timeout either emits expired()
 * or arms the next step.
 */
#include "platform/events.h"

#include "platform/clock.h"

#include <algorithm>

namespace vs {

namespace {

constexpr qint64 kRecheckMs = 250;

}  // namespace

DeadlineTimer::DeadlineTimer(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DeadlineTimer::check);
}

void DeadlineTimer::start(double seconds)
{
    deadlineMs_ = clock_.monotonicMs() + static_cast<qint64>(seconds * 1000.0);
    // Even a zero or negative wait expires from the event loop, not inside start().
    timer_.start(0);
}

void DeadlineTimer::check()
{
    const qint64 left = deadlineMs_ - clock_.monotonicMs();
    if (left <= 0) {
        emit expired();
        return;
    }
    // With 600 ms left it sleeps 250, 250, then about 100.
    timer_.start(static_cast<int>(std::min(left, kRecheckMs)));
}

}  // namespace vs
