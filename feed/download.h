#pragma once

#include "platform/fetcher.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace vs {

// Picture and feed addresses come from the feed, so every download is held
// to these bounds: no download may freeze the saver or fill the disk.
struct DownloadLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 20000;
    long stallBytesPerSecond = 1;  // slower than this ...
    long stallSeconds = 10;        // ... for this long aborts the transfer
    qint64 maxBytes = 16 * 1024 * 1024;
    long maxRedirects = 5;
};

// Blocking http/https download into a new file on one reused curl handle,
// so many pictures from one host share connections. The file is created
// exclusively with mode 0600 and never through a symlink; on any failure the
// file it created is removed. True only for a 2xx answer after redirects.
class CurlFetcher final : public Fetcher {
public:
    explicit CurlFetcher(const DownloadLimits& limits = {});
    ~CurlFetcher() override;
    CurlFetcher(const CurlFetcher&) = delete;
    CurlFetcher& operator=(const CurlFetcher&) = delete;

    bool downloadToFile(const QString& address, const QString& file) override;

private:
    void* curl_;  // CURL*, kept out of the header
    DownloadLimits limits_;
};

// Makes every running and later download fail at once, so an end asked for
// by a signal need not wait out a slow transfer. Async-signal-safe.
void AbortDownloads() noexcept;

// While one lives, a download on this thread fails as soon as *flag is set,
// so one job can be cut short without touching the others.
class CancelFlagScope {
public:
    explicit CancelFlagScope(const std::atomic<bool>* flag);
    ~CancelFlagScope();
    CancelFlagScope(const CancelFlagScope&) = delete;
    CancelFlagScope& operator=(const CancelFlagScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// The process-wide fetcher (created on first use, on the calling thread).
CurlFetcher& DefaultFetcher();
bool DownloadToFile(const QString& address, const QString& file);

}  // namespace vs
