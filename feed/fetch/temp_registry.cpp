#include "feed/fetch/temp_registry.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vs {

namespace {

// A slot goes free -> claimed (its path being written) -> ready -> free
// when its owner lets go of the file, or ready -> removing -> removed when an
// end takes the file away, and removed -> free when the owner lets go. Only
// the owner frees a slot, so no other file can take it while the owner may
// still untrack it; the path is read only once the slot is ready.
enum SlotState : int { kFree, kClaimed, kReady, kRemoving, kRemoved };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kMaxTrackedPathBytes] = {};
};

// Lock-free atomics are what make the table usable from a signal handler and
// from the picture workers at once.
static_assert(std::atomic<int>::is_always_lock_free);

Slot g_slots[kMaxTrackedTempFiles];

// The saver's run folder, or the settings dialog's: one for each of its
// feed checks.
constexpr int kMaxTrackedFolders = 4;

struct FolderSlot {
    std::atomic<bool> ready{false};
    char path[kMaxTrackedPathBytes] = {};
};

FolderSlot g_folders[kMaxTrackedFolders];
std::atomic<int> g_foldersTaken{0};

// The names of the scopes alive now. Claims are never made from a signal
// handler, so a lock is fine here. Never destroyed: an exit() from inside a
// library runs the static destructors while a worker may still let go of
// its file.
std::mutex& claimMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
QSet<QString>& claimedNames()
{
    static auto* names = new QSet<QString>;
    return *names;
}

// Far more than the downloads that run at once; bounds the walk when
// every name is taken.
constexpr int kMaxNameSteps = 64;

int base36(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A' + 10;
    return -1;
}

QChar base36Digit(int v) { return QLatin1Char(char(v < 10 ? '0' + v : 'A' + v - 10)); }

// The first free name from `path` on, claimed; the path itself when none is.
bool claimName(QString& path)
{
    const std::lock_guard lock(claimMutex());
    QString candidate = path;
    for (int step = 0; step < kMaxNameSteps && !candidate.isEmpty(); ++step) {
        if (!claimedNames().contains(candidate) && !PathEntryExists(candidate)) {
            claimedNames().insert(candidate);
            path = candidate;
            return true;
        }
        candidate = NextTempName(candidate);
    }
    return false;
}

void releaseName(const QString& path)
{
    const std::lock_guard lock(claimMutex());
    claimedNames().remove(path);
}

}  // namespace

int TrackTempFile(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= kMaxTrackedPathBytes)
        return -1;
    for (int i = 0; i < kMaxTrackedTempFiles; ++i) {
        Slot& slot = g_slots[i];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire))
            continue;
        std::memcpy(slot.path, bytes.constData(), size_t(bytes.size()) + 1);
        slot.state.store(kReady, std::memory_order_release);
        return i;
    }
    return -1;
}

void UntrackTempFile(int slot)
{
    if (slot < 0 || slot >= kMaxTrackedTempFiles)
        return;
    std::atomic<int>& state = g_slots[slot].state;
    for (;;) {
        int expected = state.load(std::memory_order_acquire);
        // An end deleting the file right now is done within one unlink.
        if (expected == kRemoving)
            continue;
        if (state.compare_exchange_weak(expected, kFree, std::memory_order_release))
            return;
    }
}

void RemoveTrackedTempFiles() noexcept
{
    for (Slot& slot : g_slots) {
        int expected = kReady;
        if (slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acq_rel)) {
            UnlinkPath(slot.path);
            slot.state.store(kRemoved, std::memory_order_release);
        }
    }
}

int TrackedTempFileCount() noexcept
{
    int n = 0;
    for (const Slot& slot : g_slots) {
        const int state = slot.state.load(std::memory_order_acquire);
        n += state != kFree && state != kRemoved ? 1 : 0;
    }
    return n;
}

void TrackTempFolder(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || bytes.size() >= kMaxTrackedPathBytes)
        return;
    const int taken = g_foldersTaken.fetch_add(1, std::memory_order_relaxed);
    if (taken >= kMaxTrackedFolders)
        return;
    FolderSlot& slot = g_folders[taken];
    std::memcpy(slot.path, bytes.constData(), size_t(bytes.size()) + 1);
    slot.ready.store(true, std::memory_order_release);
}

void RemoveTrackedTempFolders() noexcept
{
    for (const FolderSlot& slot : g_folders) {
        if (slot.ready.load(std::memory_order_acquire))
            RemoveEmptyFolder(slot.path);
    }
}

void RemoveTrackedTemporaries() noexcept
{
    RemoveTrackedTempFiles();
    RemoveTrackedTempFolders();
}

ScopedTempFile::ScopedTempFile(QString path) : path_(std::move(path))
{
    foreign_ = !claimName(path_);
    if (!foreign_)
        slot_ = TrackTempFile(path_);
}

ScopedTempFile::~ScopedTempFile() { remove(); }

void ScopedTempFile::remove()
{
    if (removed_)
        return;
    removed_ = true;
    if (foreign_)
        return;
    DeleteFile(path_);
    UntrackTempFile(slot_);
    releaseName(path_);
}

QString NextTempName(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype stemEnd = dot > 0 ? dot : name.size();
    const qsizetype nameStart = path.size() - name.size();
    QString next = path;
    for (qsizetype i = nameStart + stemEnd - 1; i >= nameStart; --i) {
        const int digit = base36(next[i]);
        if (digit < 0)
            return i == nameStart + stemEnd - 1 ? QString() : next;  // carried past the last digit: wrapped
        next[i] = base36Digit((digit + 1) % 36);
        if (digit < 35)
            return next;
    }
    return next;
}

}  // namespace vs
