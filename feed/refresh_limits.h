#pragma once

#include "feed/fetch/disk_cache.h"
#include "feed/limits.h"

#include <QtGlobal>

namespace vs {

// What one refresh may take: its time, its downloads, and the memory of the
// pictures it holds. The saver uses the defaults; tests scale them down.
struct RefreshLimits {
    qint64 deadlineMs = limits::kRefreshDeadlineMs;
    int maxPictureDownloads = limits::kMaxPictureDownloadsPerRefresh;
    int maxPicturesHeld = limits::kMaxPicturesHeld;
    qint64 maxPictureBytes = limits::kMaxPictureBytes;
    DiskCacheLimits cache;
};

}  // namespace vs
