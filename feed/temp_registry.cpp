#include "feed/temp_registry.h"

#include "platform/files.h"

#include <QFile>
#include <atomic>
#include <cstring>
#include <unistd.h>

namespace vs {

namespace {

struct Slot {
    std::atomic<bool> ready{false};
    char path[kMaxTrackedPathBytes] = {};
};

// Lock-free flags are what make reading the table from a signal handler safe.
static_assert(std::atomic<bool>::is_always_lock_free);

Slot g_slots[kMaxTrackedTempFiles];

}  // namespace

bool TrackTempFile(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= kMaxTrackedPathBytes)
        return false;
    for (Slot& slot : g_slots) {
        if (slot.ready.load(std::memory_order_acquire))
            continue;
        std::memcpy(slot.path, bytes.constData(), size_t(bytes.size()) + 1);
        slot.ready.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void UntrackTempFile(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    for (Slot& slot : g_slots) {
        if (slot.ready.load(std::memory_order_acquire) && bytes == slot.path) {
            slot.ready.store(false, std::memory_order_release);
            return;
        }
    }
}

void RemoveTrackedTempFiles()
{
    for (Slot& slot : g_slots) {
        if (slot.ready.exchange(false, std::memory_order_acq_rel))
            ::unlink(slot.path);
    }
}

int TrackedTempFileCount()
{
    int n = 0;
    for (const Slot& slot : g_slots)
        n += slot.ready.load(std::memory_order_acquire) ? 1 : 0;
    return n;
}

ScopedTempFile::ScopedTempFile(QString path) : path_(std::move(path))
{
    tracked_ = TrackTempFile(path_);
}

ScopedTempFile::~ScopedTempFile() { remove(); }

void ScopedTempFile::remove()
{
    if (removed_)
        return;
    removed_ = true;
    deleteFile(path_);
    if (tracked_)
        UntrackTempFile(path_);
}

}  // namespace vs
