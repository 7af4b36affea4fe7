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

LocalSeconds toLocalSeconds(const QDateTime& t);

// Whole clock minutes / seconds passed from a to b; negative when b lies before a.
qint64 minutesBetween(LocalSeconds a, LocalSeconds b);
qint64 secondsBetween(LocalSeconds a, LocalSeconds b);

class Clock {
public:
    virtual ~Clock() = default;
    // Local date-time, whole seconds.
    virtual QDateTime localNow() const = 0;
    // Milliseconds on a clock that never jumps; only differences mean anything.
    virtual qint64 monotonicMs() const = 0;

    LocalSeconds now() const { return toLocalSeconds(localNow()); }
    // Seconds since local midnight, fractions included (seed for the generator).
    double timeOfDay() const;
};

class SystemClock final : public Clock {
public:
    QDateTime localNow() const override;
    qint64 monotonicMs() const override;
};

// A clock that only moves when told to; both readings advance together.
class FakeClock final : public Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)));
    QDateTime localNow() const override;
    qint64 monotonicMs() const override { return mono_; }

    void set(const QDateTime& t);  // jumps the wall clock only
    void advanceMs(qint64 ms);
    void advanceSeconds(qint64 s) { advanceMs(s * 1000); }
    void advanceMinutes(qint64 m) { advanceMs(m * 60000); }

private:
    QDateTime wall_;
    qint64 subMs_ = 0;  // wall-clock milliseconds below the whole second
    qint64 mono_ = 0;
};

}  // namespace vs
