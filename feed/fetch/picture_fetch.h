#pragma once

#include "feed/fetch/disk_cache.h"
#include "platform/fetcher.h"

#include <QImage>
#include <QString>

#include <memory>

namespace vs {

// One item picture to bring in: from the cache between runs while its copy
// there is fresh, else asked for (with the validators of whatever copy is
// held) and decoded at the frame's size.
struct PictureAsk {
    QString address;
    QString tempFile;
    qreal devicePixelRatio = 1.0;
    FetchValidators held;               // of the copy the refresh holds in memory, if any
    std::shared_ptr<DiskCache> disk;    // null: the cache is not looked at
    QString key;                        // its key there
    qint64 now = 0;                     // seconds since 1970 UTC
    // False: only the cache is looked at, fresh or not, for news shown
    // before the network is asked.
    bool network = true;
};

// What a picture's job brought: the answer, and what the cache held.
struct PictureAnswer {
    FetchResult result;
    QImage picture;         // downloaded, or the cache's when it was current
    bool cached = false;    // the picture is the cache's
    bool asked = true;      // false: it was fresh there, and nobody was asked
    FetchValidators cachedValidators;
    qint64 cachedFreshUntil = 0;
};

// A worker's job: the temporary file is gone when it returns. What the
// cache held is outside input like any download: walked and bounded alike,
// and removed when it is no picture.
PictureAnswer FetchPicture(Fetcher& fetcher, const PictureAsk& ask);

}  // namespace vs
