#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace vs::test {

// One size of this process from the kernel ("VmHWM", "VmRSS"); -1 when it gives none.
inline qint64 StatusBytes(const QByteArray& field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// This process's peak resident size since the last reset.
inline qint64 PeakResidentBytes() { return StatusBytes("VmHWM"); }

// This process's resident size now.
inline qint64 ResidentBytes() { return StatusBytes("VmRSS"); }

// Starts the peak over from the present size; false where the kernel cannot.
inline bool ResetPeakResident()
{
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace vs::test
