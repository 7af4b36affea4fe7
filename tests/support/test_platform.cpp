/*
 * Advances fake time, replays scripted numbers and reports new screen layouts, each only when
 * called.
 */
#include "test_platform.h"

namespace vs {

FakeClock::FakeClock(const QDateTime& start) : wall_(start) {}

QDateTime FakeClock::localNow() const { return wall_.addMSecs(subMs_); }

void FakeClock::set(const QDateTime& t)
{
    wall_ = t;
    subMs_ = 0;
}

void FakeClock::advanceMs(qint64 ms)
{
    mono_ += ms;
    subMs_ += ms;
    wall_ = wall_.addMSecs(subMs_);
    subMs_ = 0;
}

double ScriptedRandom::next()
{
    ++draws;
    // An empty script yields 0.0, and the draw still counts.
    if (values_.isEmpty())
        return 0.0;
    const double v = values_.at(pos_);
    // Wraps around: two values are read at positions 0, 1, 0.
    pos_ = (pos_ + 1) % values_.size();
    return v;
}

void FakeScreens::setMonitors(QList<QRect> all)
{
    all_ = std::move(all);
    for (const auto& [context, f] : listeners_) {
        // The QPointer turns null once its context is destroyed, so that listener is skipped.
        if (context)
            f();
    }
}

}  // namespace vs
