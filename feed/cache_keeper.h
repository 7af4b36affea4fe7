#pragma once

#include "feed/fetch/disk_cache.h"
#include "feed/fetch/picture_cache.h"
#include "platform/fetcher.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vs {

class Clock;
class JobRunner;

// The cache between runs as the refresh uses it, on the window's thread:
// what to ask of it and what to keep there. Each read and write is a job
// (DiskCache's own functions) on one worker of its own, so writes land in
// the order given and the cleaning after them; nothing of the refresh
// waits for a write.
class CacheKeeper : public QObject {
public:
    explicit CacheKeeper(const Clock& clock, QObject* parent = nullptr);
    ~CacheKeeper() override;

    // The folder, or nothing (empty: nothing is kept between runs).
    void use(const QString& folder, const DiskCacheLimits& limits);
    // The cache to hand to a picture's job; null when nothing is kept.
    std::shared_ptr<DiskCache> disk() const { return disk_; }

    // The kept feed of `address`, or nothing when there is none or the disk
    // is slower than limits::kCacheReadWaitMs: `done` runs once, either way,
    // unless the ask is dropped first. Several feeds may ask at once.
    quint64 readFeed(const QString& address, std::function<void(std::optional<DiskEntry>)> done);
    void dropFeedRead(quint64 ask);
    // Only a feed that can be asked about again is worth keeping; `source`
    // is where its bytes came from.
    void keepFeed(const QString& address, const FetchResult& result, const QByteArray& bytes, const QString& source);
    // A picture that arrived, fresh by its rule.
    void keepPicture(const QString& key, const KeptPicture& kept, const CacheRule& rule);
    // A picture asked about again and not modified: only its freshness is
    // written, unless the cache let it go meanwhile.
    void renewPicture(const QString& key, const KeptPicture& kept, const CacheRule& rule);
    // After a refresh's writes: the cache within its limits again.
    void trim();

    // Writes still under way; they outlive the refresh.
    bool isKeeping() const { return keeping_ > 0; }

private:
    void keep(std::function<void(DiskCache&)> work);
    // A picture's entry written by `write` (KeepPictureEntry or RenewPictureEntry) on the keeper.
    template <class Write>
    void writePicture(const QString& key, const KeptPicture& kept, const CacheRule& rule, Write write);
    qint64 freshUntil(const CacheRule& rule) const;
    JobRunner& worker();

    const Clock& clock_;
    // Shared with its jobs, so that a worker left behind at the end still has it.
    std::shared_ptr<DiskCache> disk_;
    std::unique_ptr<JobRunner> worker_;
    int keeping_ = 0;
    quint64 lastAsk_ = 0;
    // The asks of kept feeds still open, each with its wait: the read or the
    // wait's end, whichever comes first, answers it.
    std::map<quint64, std::unique_ptr<QTimer>> feedWaits_;
};

}  // namespace vs
