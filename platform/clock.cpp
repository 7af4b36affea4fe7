#include "platform/clock.h"

#include <QElapsedTimer>

namespace vs {

namespace {
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
}  // namespace

LocalSeconds ToLocalSeconds(const QDateTime& t)
{
    // Wall-clock reading as if it were UTC, so a DST change moves it like a clock face.
    const QDateTime local = t.toLocalTime();
    QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return asUtc.toSecsSinceEpoch();
}

qint64 MinutesBetween(LocalSeconds a, LocalSeconds b) { return floorDiv(b, 60) - floorDiv(a, 60); }
qint64 SecondsBetween(LocalSeconds a, LocalSeconds b) { return b - a; }

double Clock::timeOfDay() const
{
    const QTime t = localNow().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}

QDateTime SystemClock::localNow() const
{
    QDateTime t = QDateTime::currentDateTime();
    return t;
}

qint64 SystemClock::monotonicMs() const
{
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

}  // namespace vs
