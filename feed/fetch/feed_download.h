#pragma once

#include "platform/fetcher.h"

#include <QByteArray>
#include <QString>

namespace vs {

// What a feed's download brought: the answer, and its bytes when it was
// stored (what could be read of them; the validators only for a whole read).
struct FeedDownload {
    FetchResult result;
    QByteArray bytes;
};

// A worker's job: the feed at `address` fetched into the temporary file
// (asked with `send`'s validators), read whole and deleted before it
// returns, on every path.
FeedDownload DownloadFeed(Fetcher& fetcher, const QString& address, const QString& tempFile,
                          const FetchValidators& send);

}  // namespace vs
