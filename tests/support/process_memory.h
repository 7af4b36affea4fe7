#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace vs::test {

// This process's peak resident size since the last reset; -1 when the
// kernel gives no reading.
inline qint64 PeakResidentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts the peak over from the present size; false where the kernel cannot.
inline bool ResetPeakResident()
{
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace vs::test
