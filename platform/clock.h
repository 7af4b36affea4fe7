#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace vs {

// Local wall-clock time as whole seconds since 1970-01-01 00:00 local time.
// Intervals are counted as clock boundaries passed, so local seconds (not UTC)
// are what the scheduler compares.
using LocalSeconds = qint64;

// The zero of the date-time representation (1899-12-30 00:00): far in the past,
// so the first engine tick refreshes and the second changes the item.
inline constexpr LocalSeconds kZeroTime = -2209161600LL;

LocalSeconds ToLocalSeconds(const QDateTime& t);

// Whole clock minutes / seconds passed from a to b; negative when b lies before a.
qint64 MinutesBetween(LocalSeconds a, LocalSeconds b);
qint64 SecondsBetween(LocalSeconds a, LocalSeconds b);

class Clock {
public:
    virtual ~Clock() = default;
    // Local date-time, whole seconds.
    virtual QDateTime localNow() const = 0;
    // Milliseconds on a clock that never jumps; only differences mean anything.
    virtual qint64 monotonicMs() const = 0;

    LocalSeconds now() const { return ToLocalSeconds(localNow()); }
    // Seconds since 1970-01-01 00:00 UTC: what lasts from one run to the
    // next (an expiry, a last use), where the monotonic clock starts again.
    qint64 wallSeconds() const { return localNow().toSecsSinceEpoch(); }
    // Seconds since local midnight, fractions included (seed for the generator).
    double timeOfDay() const;
};

class SystemClock final : public Clock {
public:
    QDateTime localNow() const override;
    qint64 monotonicMs() const override;
};

}  // namespace vs
