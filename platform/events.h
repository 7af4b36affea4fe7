#pragma once

#include <QObject>
#include <QTimer>

namespace vs {

class Clock;

// A single-shot timer on the clock's monotonic reading: expired() is emitted
// once the given seconds have passed on it. The clock is read again at least
// every quarter second, so a clock moved by others (a test's) is noticed and
// a long wait never oversleeps by much; a jump of the wall clock (midnight,
// a changed time) neither shortens nor stretches it. Sleeps in the event
// loop; nothing spins and no loop is nested.
class DeadlineTimer : public QObject {
    Q_OBJECT
public:
    explicit DeadlineTimer(const Clock& clock, QObject* parent = nullptr);

    void start(double seconds);
    void stop() { timer_.stop(); }
    bool isActive() const { return timer_.isActive(); }

signals:
    void expired();

private:
    void check();

    const Clock& clock_;
    QTimer timer_;
    qint64 deadlineMs_ = 0;
};

}  // namespace vs
