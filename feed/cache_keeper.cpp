/*
 * Keeps feeds and pictures in a disk cache, handing the disk work to a job runner as closures that
 * carry their own copies of what they need. use() picks the cache, or none, and must have set one
 * before readFeed() is called; the keeping, renewing and trimming calls do nothing without it. A
 * feed read races a timer, and feedWaits_ decides which of the two answers.
 */
#include "feed/cache_keeper.h"

#include "feed/limits.h"
#include "platform/clock.h"
#include "platform/job_runner.h"

namespace vs {

CacheKeeper::CacheKeeper(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

CacheKeeper::~CacheKeeper() = default;

// An unchanged folder and limits keep the present DiskCache. Jobs already submitted hold their own
// shared pointer, so a replaced cache lives until they are done.
void CacheKeeper::use(const QString& folder, const DiskCacheLimits& limits)
{
    if (folder.isEmpty())
        disk_.reset();
    else if (!disk_ || disk_->folder() != folder || !(disk_->limits() == limits))
        disk_ = std::make_shared<DiskCache>(folder, limits);
}

JobRunner& CacheKeeper::worker()
{
    if (!worker_)
        worker_ = std::make_unique<JobRunner>(1);
    return *worker_;
}

quint64 CacheKeeper::readFeed(const QString& address, std::function<void(std::optional<DiskEntry>)> done)
{
    const quint64 ask = ++lastAsk_;
    auto answer = [this, ask, done](std::optional<DiskEntry> kept) {
        // Job and timeout both end here. The first removes the ask, so the later one finds nothing
        // and done runs at most once; after dropFeedRead() from outside it never runs.
        if (feedWaits_.count(ask) == 0)
            return;
        dropFeedRead(ask);
        done(std::move(kept));
    };
    auto wait = std::make_unique<QTimer>();
    wait->setSingleShot(true);
    connect(wait.get(), &QTimer::timeout, this, [answer] { answer(std::nullopt); });
    wait->start(int(limits::kCacheReadWaitMs));
    feedWaits_.emplace(ask, std::move(wait));
    const std::shared_ptr<DiskCache> disk = disk_;
    const QString key = DiskCache::FeedKey(address);
    const qint64 now = clock_.wallSeconds();
    worker().run<std::optional<DiskEntry>>([disk, key, now] { return disk->read(key, now); }, answer);
    return ask;
}

// The timer may be the one whose timeout runs now: it goes when that returns.
void CacheKeeper::dropFeedRead(quint64 ask)
{
    const auto it = feedWaits_.find(ask);
    if (it == feedWaits_.end())
        return;
    it->second->stop();
    // Erasing the entry while it still owned the timer would delete the timer inside its own
    // timeout signal.
    it->second.release()->deleteLater();
    feedWaits_.erase(it);
}

void CacheKeeper::keepFeed(const QString& address, const FetchResult& result, const QByteArray& bytes,
                           const QString& source)
{
    if (!disk_)
        return;
    const QString key = DiskCache::FeedKey(address);
    // Removing, not just skipping, keeps an earlier copy under this key from being served later.
    if (result.cache.noStore || result.validators.isEmpty()) {
        keep([key](DiskCache& disk) { disk.remove(key); });
        return;
    }
    const DiskEntry entry{result.validators, result.contentType, 0, bytes, source};
    const qint64 now = clock_.wallSeconds();
    keep([key, entry, now](DiskCache& disk) { disk.write(key, entry, now); });
}

void CacheKeeper::keepPicture(const QString& key, const KeptPicture& kept, const CacheRule& rule)
{
    writePicture(key, kept, rule, KeepPictureEntry);
}

void CacheKeeper::renewPicture(const QString& key, const KeptPicture& kept, const CacheRule& rule)
{
    writePicture(key, kept, rule, RenewPictureEntry);
}

template <class Write>
void CacheKeeper::writePicture(const QString& key, const KeptPicture& kept, const CacheRule& rule, Write write)
{
    if (!disk_)
        return;
    if (rule.noStore) {
        keep([key](DiskCache& disk) { disk.remove(key); });
        return;
    }
    const qint64 now = clock_.wallSeconds();
    const qint64 until = freshUntil(rule);
    keep([key, kept, until, now, write](DiskCache& disk) { write(disk, key, kept.picture, kept.validators, until, now); });
}

// Seconds since 1970 UTC; 0 (asked about next time) when the rule gives none.
qint64 CacheKeeper::freshUntil(const CacheRule& rule) const
{
    // The cap of 2^40 seconds keeps the sum below from overflowing on a huge lifetime. With the
    // clock at 1000000, 3600 fresh seconds give 1003600.
    const qint64 fresh = qMin<qint64>(rule.freshSeconds(), qint64(1) << 40);
    return fresh > 0 ? clock_.wallSeconds() + fresh : 0;
}

void CacheKeeper::trim()
{
    if (!disk_)
        return;
    const qint64 now = clock_.wallSeconds();
    keep([now](DiskCache& disk) { disk.trim(now); });
}

// Callers check disk_ first, as the job dereferences its copy. keeping_ counts jobs submitted
// whose completion has not yet been reported.
void CacheKeeper::keep(std::function<void(DiskCache&)> work)
{
    ++keeping_;
    worker().submit([disk = disk_, work = std::move(work)] { work(*disk); }, [this] { --keeping_; });
}

}  // namespace vs
