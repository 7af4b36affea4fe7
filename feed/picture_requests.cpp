#include "feed/picture_requests.h"

#include "feed/cache_keeper.h"
#include "feed/fetch/fetcher_pool.h"
#include "feed/fetch/picture_loader.h"
#include "feed/fetch/temp_names.h"
#include "platform/clock.h"
#include "platform/job_runner.h"

#include <QSizeF>

namespace vs {

PictureRequests::PictureRequests(const Clock& clock, Random& random, CacheKeeper& keeper)
    : clock_(clock), random_(random), keeper_(keeper)
{
}

PictureRequests::~PictureRequests() = default;

void PictureRequests::setJobs(JobRunner* jobs, const JobRunner::Group& group, std::shared_ptr<FetcherPool> fetchers,
                              const QString& tempDir)
{
    jobs_ = jobs;
    group_ = group;
    fetchers_ = std::move(fetchers);
    tempDir_ = tempDir;
}

void PictureRequests::setKeepBetweenRefreshes(bool on)
{
    keepBetweenRefreshes_ = on;
    cache_.clear();
}

void PictureRequests::setBudget(PictureBudget* budget, int feed)
{
    budget_ = budget ? budget : &ownBudget_;
    feed_ = budget ? feed : 0;
}

void PictureRequests::begin(const RefreshLimits& limits, qreal ratio, bool network, int items)
{
    limits_ = limits;
    network_ = network;
    inFlight_.clear();
    downloads_ = 0;
    pastDeadline_ = false;
    leftForLater_ = false;
    // Decoded at the frame's size times the ratio, four bytes a pixel at most.
    ratio_ = ratio;
    if (budget_ == &ownBudget_) {
        ownBudget_.reset(limits_.picturesHeld((QSizeF(kShownPictureSize) * ratio_).toSize()), 1);
        ownBudget_.refreshStarts();
    }
    budget_->begin(feed_);
    budget_->setItems(feed_, items);
    cache_.beginRefresh();
}

std::optional<QImage> PictureRequests::find(const QString& address, int segment, Arrived arrived)
{
    if (address.isEmpty())
        return QImage();  // nothing to fetch: the item has no picture
    if (const KeptPicture* kept = cache_.current(address))
        return kept->picture;
    if (const auto request = inFlight_.find(address); request != inFlight_.end()) {
        request->waiting.push_back(std::move(arrived));
        return std::nullopt;
    }
    switch (budget_->mayTake(feed_)) {
    case PictureBudget::Answer::NoRoom:
        return QImage();  // past the memory budget: the empty frame
    case PictureBudget::Answer::SetAside:
        leftForLater_ = true;  // the room other feeds may not need: asked again next time
        return QImage();
    case PictureBudget::Answer::Yes:
        break;
    }
    // Not held: perhaps kept on the disk, found out by the same job that
    // would download it, and counted as a download until it is known.
    std::optional<KeptPicture> kept = cache_.takePrevious(address);
    if (!kept && (pastDeadline_ || downloads_ >= limits_.maxPictureDownloads)) {
        leftForLater_ = true;
        return QImage();
    }
    budget_->take(feed_);
    // Together the last feed's pictures and this one's stay within the
    // budget: the last feed's go from its end, where the items its
    // successor dropped were.
    cache_.trimPrevious(budget_->mayStillTake(feed_));
    // Fresh by its Cache-Control, or no time left to ask: shown as it is.
    if (kept && (clock_.monotonicMs() < kept->freshUntilMs || pastDeadline_)) {
        cache_.keep(address, *kept, segment);
        return kept->picture;
    }
    if (!kept && network_)
        ++downloads_;
    request(address, segment, std::move(arrived), kept.value_or(KeptPicture{}));
    return std::nullopt;
}

// A kept picture is asked for with its validators, a new one with those
// of the cache's copy, if any; a copy still fresh there is used without asking.
void PictureRequests::request(const QString& address, int segment, Arrived arrived, KeptPicture kept)
{
    PictureAsk ask;
    ask.address = address;
    ask.tempFile = TempFileName(tempDir_, QStringLiteral(".jpg"), clock_, random_);
    ask.devicePixelRatio = ratio_;
    ask.held = kept.validators;
    ask.disk = kept.picture.isNull() && keepBetweenRefreshes_ ? keeper_.disk() : nullptr;
    ask.key = diskKey(address);
    ask.now = clock_.wallSeconds();
    ask.network = network_;
    inFlight_.insert(address, {{std::move(arrived)}, std::move(kept), segment});
    jobs_->run<PictureAnswer>(
        [fetchers = fetchers_, ask] { return FetchPicture(FetcherPool::LeaseFrom(fetchers).fetcher(), ask); },
        [this, address](PictureAnswer&& answered) { answer(address, answered); }, group_);
}

void PictureRequests::answer(const QString& address, const PictureAnswer& answer)
{
    Request request = inFlight_.take(address);
    KeptPicture kept = std::move(request.kept);
    const FetchResult& result = answer.result;
    if (answer.cached && network_) {
        // No download after all: the cache had it.
        --downloads_;
    }
    if (answer.cached) {
        const qint64 left = qBound<qint64>(0, answer.cachedFreshUntil - clock_.wallSeconds(), qint64(1) << 40);
        kept = {answer.picture, answer.cachedValidators, clock_.monotonicMs() + left * 1000};
    }
    bool noStore = false;
    switch (result.outcome) {
    case FetchOutcome::Stored:  // a new picture, or one changed under its address
        kept = {answer.picture, result.validators, freshUntil(result.cache)};
        noStore = result.cache.noStore;
        if (!kept.picture.isNull() && keepBetweenRefreshes_)
            keeper_.keepPicture(diskKey(address), kept, result.cache);
        break;
    case FetchOutcome::NotModified:
        if (!answer.asked)
            break;  // fresh in the cache, or the network not asked: nothing new to keep
        kept.validators = result.validators;
        kept.freshUntilMs = freshUntil(result.cache);
        noStore = result.cache.noStore;
        // The same picture: the cache's copy only lives longer.
        if (!kept.picture.isNull() && keepBetweenRefreshes_)
            keeper_.renewPicture(diskKey(address), kept, result.cache);
        break;
    case FetchOutcome::Failed:  // a kept one still shows, and is asked about again next time
        leftForLater_ = leftForLater_ || (!network_ && kept.picture.isNull());
        break;
    }
    // A failed or non-picture download is not kept: the next refresh tries again.
    if (kept.picture.isNull())
        budget_->giveBack(feed_);
    else if (keepBetweenRefreshes_ && !noStore)
        cache_.keep(address, kept, request.position);
    for (const Arrived& arrived : request.waiting)
        arrived(kept.picture);
    if (answered_)
        answered_();
}

// Without a max-age a picture is asked about each time its item comes again.
qint64 PictureRequests::freshUntil(const CacheRule& rule) const
{
    return clock_.monotonicMs() + qMin<qint64>(rule.freshSeconds(), qint64(1) << 40) * 1000;
}

QString PictureRequests::diskKey(const QString& address) const
{
    return DiskCache::PictureKey(address, (QSizeF(kShownPictureSize) * ratio_).toSize());
}

void PictureRequests::deadlinePassed()
{
    pastDeadline_ = true;  // the items still to come get no new downloads
    if (jobs_)
        jobs_->cancel(group_);
    const QHash<QString, Request> cut = std::exchange(inFlight_, {});
    for (auto it = cut.begin(); it != cut.end(); ++it) {
        const KeptPicture& kept = it->kept;
        if (kept.picture.isNull()) {
            budget_->giveBack(feed_);
            leftForLater_ = true;
        } else if (keepBetweenRefreshes_) {
            cache_.keep(it.key(), kept, it->position);
        }
        for (const Arrived& arrived : it->waiting)
            arrived(kept.picture);
    }
    if (answered_)
        answered_();
}

void PictureRequests::end()
{
    cache_.endRefresh();
    budget_->end(feed_);
}

void PictureRequests::refreshEnded() { budget_->end(feed_); }

void PictureRequests::cancel()
{
    inFlight_.clear();
    cache_.endRefresh();
}

}  // namespace vs
