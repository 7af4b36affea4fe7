#include "feed/temp_registry.h"

#include "platform/files.h"

#include <QFile>
#include <atomic>
#include <cstring>

namespace vs {

namespace {

// A slot goes free -> claimed (its path being written) -> ready -> free, or
// ready -> removing -> free when an end path takes the file away. Only ready
// slots are read, so a reader never sees a half-written path.
enum SlotState : int { kFree, kClaimed, kReady, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kMaxTrackedPathBytes] = {};
};

// Lock-free atomics are what make the table usable from a signal handler and
// from the picture workers at once.
static_assert(std::atomic<int>::is_always_lock_free);

Slot g_slots[kMaxTrackedTempFiles];

}  // namespace

bool TrackTempFile(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= kMaxTrackedPathBytes)
        return false;
    for (Slot& slot : g_slots) {
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire))
            continue;
        std::memcpy(slot.path, bytes.constData(), size_t(bytes.size()) + 1);
        slot.state.store(kReady, std::memory_order_release);
        return true;
    }
    return false;
}

void UntrackTempFile(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    for (Slot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) != kReady || bytes != slot.path)
            continue;
        int expected = kReady;
        slot.state.compare_exchange_strong(expected, kFree, std::memory_order_release);
        return;
    }
}

void RemoveTrackedTempFiles() noexcept
{
    for (Slot& slot : g_slots) {
        int expected = kReady;
        if (slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acq_rel)) {
            unlinkPath(slot.path);
            slot.state.store(kFree, std::memory_order_release);
        }
    }
}

int TrackedTempFileCount() noexcept
{
    int n = 0;
    for (const Slot& slot : g_slots)
        n += slot.state.load(std::memory_order_acquire) != kFree ? 1 : 0;
    return n;
}

ScopedTempFile::ScopedTempFile(QString path) : path_(std::move(path))
{
    foreign_ = pathEntryExists(path_);
    if (!foreign_)
        tracked_ = TrackTempFile(path_);
}

ScopedTempFile::~ScopedTempFile() { remove(); }

void ScopedTempFile::remove()
{
    if (removed_)
        return;
    removed_ = true;
    if (foreign_)
        return;
    deleteFile(path_);
    if (tracked_)
        UntrackTempFile(path_);
}

}  // namespace vs
