#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace vs::test {

// Starts a D-Bus session of the test's own in `bus` (which the caller ends)
// and returns its address; empty when no daemon could be started.
inline QString StartSessionBus(QProcess& bus,
                               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    bus.setProcessEnvironment(environment);
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForStarted(5000))
        return {};
    while (!bus.canReadLine() && bus.waitForReadyRead(5000)) {
    }
    return QString::fromLocal8Bit(bus.readLine()).trimmed();
}

}  // namespace vs::test
