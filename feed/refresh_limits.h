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
    int maxItems = limits::kMaxItems;
    DiskCacheLimits cache;

    // One feed's share where `feeds` are read at once: the items and the
    // pictures the saver holds, and the downloads of a refresh, equally.
    RefreshLimits shareOf(int feeds) const
    {
        RefreshLimits share = *this;
        const int n = qMax(1, feeds);
        share.maxPictureDownloads = qMax(1, maxPictureDownloads / n);
        share.maxPicturesHeld = qMax(1, maxPicturesHeld / n);
        share.maxPictureBytes = qMax<qint64>(1, maxPictureBytes / n);
        share.maxItems = qMax(1, maxItems / n);
        return share;
    }
};

}  // namespace vs
