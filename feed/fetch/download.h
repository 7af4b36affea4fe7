#pragma once

#include "platform/fetcher.h"
#include "platform/job_runner.h"

#include <QString>
#include <QtGlobal>


namespace vs {

// Picture and feed addresses come from the feed, so every download is held
// to these bounds: none may hang for ever or fill the disk. Downloads do not
// hold the window and the stall rule ends a dead transfer, so the total
// bound only has to let a slow but working link finish.
struct DownloadLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 120000;
    long stallBytesPerSecond = 1;  // slower than this ...
    long stallSeconds = 10;        // ... for this long aborts the transfer
    qint64 maxBytes = 16 * 1024 * 1024;
    long maxRedirects = 5;

    // 120 s: a feed of 300 kB still arrives at about 21 kbit/s.
    static DownloadLimits forFeed() { return {}; }
    // 60 s: a 478 kB photo still arrives at about 66 kbit/s, and one slow
    // picture does not hold its worker for as long as the feed may take.
    static DownloadLimits forPicture()
    {
        DownloadLimits l;
        l.totalTimeoutMs = 60000;
        return l;
    }
    // 20 s, and 5 s without a byte: the settings dialog checks a typed
    // address while the user waits; a 300 kB feed still arrives at about
    // 120 kbit/s, and a slower one still gets its 120 s in the saver.
    static DownloadLimits forFeedCheck()
    {
        DownloadLimits l;
        l.totalTimeoutMs = 20000;
        l.stallSeconds = 5;
        return l;
    }
};

// Blocking http/https download into a new file on one reused curl handle,
// so many pictures from one host share connections. The file is created
// exclusively with mode 0600 and never through a symlink; on any failure,
// and on "not modified", the file it created is removed. Stored only for a
// 2xx answer after redirects; NotModified only for a 304 to a request that
// carried a condition.
// Its limits are fixed for its life: one fetcher per kind of download, so a
// test that hands in short limits cannot be overruled by a caller.
class CurlFetcher final : public Fetcher {
public:
    explicit CurlFetcher(const DownloadLimits& limits = DownloadLimits::forFeed());
    ~CurlFetcher() override;
    CurlFetcher(const CurlFetcher&) = delete;
    CurlFetcher& operator=(const CurlFetcher&) = delete;

    bool downloadToFile(const QString& address, const QString& file) override;
    FetchResult fetch(const QString& address, const QString& file, const FetchValidators& sendIfAny) override;

private:
    void* curl_;  // CURL*, kept out of the header
    DownloadLimits limits_;
};

// The rule of a Cache-Control value (its lines joined by commas) for an
// answer that has been in caches for ageSeconds. no-cache counts as max-age
// 0, an unreadable max-age as stale; s-maxage and the rest are for shared
// caches or say nothing to a client that asks again anyway.
CacheRule ParseCacheControl(const QByteArray& cacheControl, qint64 ageSeconds = 0);

// How long an Expires header keeps an answer fresh: its date less the
// answer's Date (without a readable one, less receivedAt, the moment it
// arrived, seconds since 1970 UTC), less the Age. -1 without Expires; 0 for
// a date gone by or one that cannot be read ("0" among them).
qint64 ExpiresLifetime(const QByteArray& expires, const QByteArray& date, qint64 ageSeconds, qint64 receivedAt);

// The address as a browser sends it. Tabs and line breaks (a link wrapped in
// the feed) are dropped and the ends trimmed; after the host, what curl or a
// server refuses (controls, space, " < > \ ^ ` { | }, a % that starts no
// %XX, bytes beyond ASCII as UTF-8) is percent-encoded. A valid %XX stays.
QByteArray FetchableAddress(const QString& address);

}  // namespace vs
