#pragma once

#include "feed/fetch/disk_cache.h"
#include "feed/limits.h"

#include <QSize>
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

    // One feed's where `feeds` are read at once: each keeps its own time
    // and downloads, while the items the saver holds are shared equally (the
    // pictures through a PictureBudget).
    RefreshLimits shareOf(int feeds) const
    {
        RefreshLimits share = *this;
        share.maxItems = qMax(1, maxItems / qMax(1, feeds));
        return share;
    }

    // The pictures held at once when each is decoded at `decoded` pixels.
    int picturesHeld(QSize decoded) const
    {
        const qint64 bytesEach = qMax<qint64>(1, qint64(decoded.width()) * decoded.height() * 4);
        return int(qMin<qint64>(maxPicturesHeld, maxPictureBytes / bytesEach));
    }
};

}  // namespace vs
