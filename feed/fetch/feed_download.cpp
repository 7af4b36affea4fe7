/*
 * Passes a feed through a temporary file into memory.
 */
#include "feed/fetch/feed_download.h"

#include "feed/fetch/temp_registry.h"
#include "platform/files.h"

namespace vs {

FeedDownload DownloadFeed(Fetcher& fetcher, const QString& address, const QString& tempFile,
                          const FetchValidators& send)
{
    FeedDownload download;
    ScopedTempFile file(tempFile);
    download.result = fetcher.fetch(address, file.path(), send);
    // A failed read leaves the outcome Stored but drops the validators, lest a later request be
    // answered "not modified" for bytes never read.
    if (download.result.outcome == FetchOutcome::Stored && !ReadWholeFile(file.path(), download.bytes))
        download.result.validators = {};
    return download;
}

}  // namespace vs
