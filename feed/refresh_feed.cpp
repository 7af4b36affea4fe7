#include "feed/refresh_feed.h"

#include "feed/fetch/download.h"
#include "feed/fetch/picture_loader.h"
#include "feed/fetch/temp_names.h"
#include "feed/fetch/temp_registry.h"
#include "feed/read/item_xml.h"
#include "feed/read/feed_items.h"
#include "feed/read/text_scan.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"
#include "platform/clock.h"
#include "platform/fetcher.h"
#include "platform/files.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>
#include <optional>

namespace vs {

namespace {

const QString kOfflineTitle = QStringLiteral("Ni povezave z internetom");
const QString kOfflineText = QStringLiteral(
    "Vaš računalnik trenutno ni povezan z internetom, tako da je prenos novic onemogočen.");

// The reader hands over the first item at once, so the first card need not
// wait for the rest; after it, what was read at most this often.
constexpr qint64 kReportEveryMs = 10;

// The reader's worker only reads.
class NoFetcher final : public Fetcher {
public:
    bool downloadToFile(const QString&, const QString&) override { return false; }
};

// How long one event may go on storing items before the window's events run.
constexpr qint64 kPassSliceMs = 5;

}  // namespace

RefreshFeed::RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                         Fetcher& fetcher, QObject* parent)
    : QObject(parent), state_(state), view_(view), clock_(clock), random_(random), fetcher_(fetcher)
{
    passTimer_.setSingleShot(true);
    passTimer_.setInterval(0);
    connect(&passTimer_, &QTimer::timeout, this, &RefreshFeed::runPass);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &RefreshFeed::deadlinePassed);
    cacheWait_.setSingleShot(true);
    connect(&cacheWait_, &QTimer::timeout, this, [this] { keptFeedRead(feedAsk_, {}); });
}

RefreshFeed::~RefreshFeed() = default;

void RefreshFeed::setWorkers(DownloadWorkers workers)
{
    workers_ = std::move(workers);
    if (!isRunning())
        jobs_.reset();
}

void RefreshFeed::setFetchOnlyWhatChanged(bool on)
{
    onlyWhatChanged_ = on;
    validators_ = {};
    cache_.clear();
}

void RefreshFeed::setLimits(const RefreshLimits& limits)
{
    limits_ = limits;
    disk_.reset();
}

DownloadJobs& RefreshFeed::jobs()
{
    if (!jobs_)
        jobs_ = std::make_unique<DownloadJobs>(fetcher_, workers_);
    if (!reader_) {
        noFetcher_ = std::make_unique<NoFetcher>();
        reader_ = std::make_unique<DownloadJobs>(*noFetcher_, DownloadWorkers{});
    }
    return *jobs_;
}

// One worker, so writes land in the order given and the cleaning after them.
DownloadJobs& RefreshFeed::keeper()
{
    jobs();
    if (!keeper_)
        keeper_ = std::make_unique<DownloadJobs>(*noFetcher_, DownloadWorkers{});
    return *keeper_;
}

// Null when nothing is kept between runs.
DiskCache* RefreshFeed::diskCache()
{
    if (!onlyWhatChanged_ || state_.CacheDir.isEmpty())
        return nullptr;
    if (!disk_ || disk_->folder() != state_.CacheDir)
        disk_ = std::make_shared<DiskCache>(state_.CacheDir, limits_.cache);
    return disk_.get();
}

void RefreshFeed::start()
{
    if (isRunning())
        return;
    state_.LastConnect = clock_.now();
    step_ = Step::FetchingFeed;
    pastDeadline_ = false;
    deadline_.start(int(std::clamp<qint64>(limits_.deadlineMs, 0, std::numeric_limits<int>::max())));
    // Without a feed of this run's to ask about (the first refresh, or the
    // first after the offline item), the last run's is asked about.
    if (validators_.isEmpty() && diskCache())
        askKeptFeed();
    else
        fetchFeed(onlyWhatChanged_ ? validators_ : FetchValidators{}, nullptr);
}

void RefreshFeed::askKeptFeed()
{
    const quint64 ask = ++feedAsk_;
    const std::shared_ptr<DiskCache> disk = disk_;
    const QString key = DiskCache::FeedKey(state_.settings.FeedUrl);
    const qint64 now = clock_.wallSeconds();
    auto kept = std::make_shared<std::optional<DiskEntry>>();
    keeper().submit([disk, key, now, kept](Fetcher&) { *kept = disk->read(key, now); },
                    [this, ask, kept] { keptFeedRead(ask, kept); });
    cacheWait_.start(int(limits::kCacheReadWaitMs));
}

// The kept feed's read, or the end of the wait for it: the first goes on.
void RefreshFeed::keptFeedRead(quint64 ask, std::shared_ptr<std::optional<DiskEntry>> kept)
{
    if (ask != feedAsk_ || step_ != Step::FetchingFeed)
        return;
    ++feedAsk_;
    cacheWait_.stop();
    if (!kept || !*kept || (*kept)->validators.isEmpty())
        kept = nullptr;
    const FetchValidators send = kept ? (*kept)->validators : FetchValidators{};
    fetchFeed(send, std::move(kept));
}

// kept: the entry the validators came from, taken in when they still hold.
void RefreshFeed::fetchFeed(const FetchValidators& send, std::shared_ptr<std::optional<DiskEntry>> kept)
{
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".tmp"), clock_, random_);
    const QString address = state_.settings.FeedUrl;
    Fetcher& feedFetcher = fetcher_;  // one feed at a time, so never used by two threads at once
    // Read and deleted on the worker, so no file outlives its job.
    auto result = std::make_shared<FetchResult>();
    auto bytes = std::make_shared<QByteArray>();
    jobs().submit(
        [file, address, send, result, bytes, &feedFetcher](Fetcher&) {
            ScopedTempFile feedFile(file);
            *result = feedFetcher.fetch(address, feedFile.path(), send);
            // What could be read, possibly nothing; validators only for a whole read.
            if (result->outcome == FetchOutcome::Stored && !ReadWholeFile(feedFile.path(), *bytes))
                result->validators = {};
        },
        [this, result, bytes, kept] { feedArrived(*result, *bytes, kept ? *kept : std::nullopt); });
}

void RefreshFeed::cancel()
{
    if (jobs_)
        jobs_->cancelAll();
    if (reader_)
        reader_->cancelAll();
    passTimer_.stop();
    deadline_.stop();
    cacheWait_.stop();
    ++feedAsk_;
    incomplete_ = incomplete_ || step_ == Step::TakingIn;
    pending_.clear();
    inFlight_.clear();
    ready_.clear();
    cache_.endRefresh();
    step_ = Step::Idle;
}

void RefreshFeed::feedArrived(const FetchResult& result, const QByteArray& bytes,
                              const std::optional<DiskEntry>& kept)
{
    switch (result.outcome) {
    case FetchOutcome::Failed:
        // The kept feed is not shown offline: the offline item is.
        validators_ = {};
        storeOfflineItem();
        finish();
        return;
    case FetchOutcome::NotModified:
        // The last run's feed is this one's, and the stores still lack it.
        if (kept) {
            validators_ = result.validators;
            feedAddress_ = feedSource(result);
            read(kept->payload, kept->contentType, {});
            return;
        }
        // What the last take-in left for later is fetched now.
        if (incomplete_)
            read({}, {}, state_.news.FeedText);
        else
            finish();
        return;
    case FetchOutcome::Stored:
        break;
    }
    validators_ = result.validators;
    feedAddress_ = feedSource(result);
    keepFeed(result, bytes);
    read(bytes, result.contentType, {});
}

// Relative addresses of the feed resolve against where it came from: after
// redirects, or where a site's page led.
QUrl RefreshFeed::feedSource(const FetchResult& result) const
{
    return QUrl(result.finalAddress.isEmpty() ? state_.settings.FeedUrl.trimmed() : result.finalAddress);
}

// Only a feed that can be asked about is worth keeping.
void RefreshFeed::keepFeed(const FetchResult& result, const QByteArray& bytes)
{
    if (!diskCache())
        return;
    const QString key = DiskCache::FeedKey(state_.settings.FeedUrl);
    if (result.cache.noStore || result.validators.isEmpty()) {
        keepInCache([key](DiskCache& disk) { disk.remove(key); });
        return;
    }
    const DiskEntry entry{result.validators, result.contentType, 0, bytes};
    const qint64 now = clock_.wallSeconds();
    keepInCache([key, entry, now](DiskCache& disk) { disk.write(key, entry, now); });
}

// A picture that arrived or was asked about again, with its new freshness.
void RefreshFeed::keepPicture(const QString& address, const KeptPicture& kept, const CacheRule& rule)
{
    if (!diskCache())
        return;
    const QString key = pictureKey(address);
    if (rule.noStore) {
        keepInCache([key](DiskCache& disk) { disk.remove(key); });
        return;
    }
    const qint64 now = clock_.wallSeconds();
    const qint64 fresh = qMin<qint64>(rule.freshSeconds(), qint64(1) << 40);
    const qint64 until = fresh > 0 ? now + fresh : 0;
    keepInCache([key, kept, until, now](DiskCache& disk) {
        const QByteArray png = EncodeKeptPicture(kept.picture);
        if (!png.isEmpty())
            disk.write(key, {kept.validators, {}, until, png}, now);
    });
}

// On the keeper's worker; nothing of the refresh waits for it.
void RefreshFeed::keepInCache(std::function<void(DiskCache&)> work)
{
    ++keeping_;
    const std::shared_ptr<DiskCache> disk = disk_;
    keeper().submit([disk, work = std::move(work)](Fetcher&) { work(*disk); }, [this] { --keeping_; });
}

QString RefreshFeed::pictureKey(const QString& address) const
{
    return DiskCache::PictureKey(address, (QSizeF(kShownPictureSize) * pictureRatio_).toSize());
}

// On the reader's worker: the text from the bytes (unless it is given), the
// comparison with the last feed, and every item read in feed order. The
// window's thread gets the text to take in, then the items in batches.
void RefreshFeed::read(const QByteArray& bytes, const QByteArray& contentType, const QString& feedText)
{
    step_ = Step::Reading;
    readingEnded_ = false;
    // Taken in again whatever it holds when the last take-in left pictures for later.
    const bool compare = !incomplete_;
    const QString last = state_.news.FeedText;
    const bool textGiven = !feedText.isNull();
    const QUrl address = feedAddress_.isEmpty() ? QUrl(state_.settings.FeedUrl.trimmed()) : feedAddress_;
    // Where a feed offers a picture in several sizes, the one for the frame.
    const PictureFrame frame{kShownPictureSize.width(), view_.pictureDevicePixelRatio()};
    jobs();
    reader_->submitReporting(
        [this, bytes = QByteArray(bytes), contentType, feedText, textGiven, compare, last, address, frame](
            Fetcher&, const DownloadJobs::Report& report) mutable {
            const QString text = textGiven ? feedText : FeedTextOf(bytes, contentType, &CancelRequested);
            bytes = QByteArray();  // the text holds it all now
            if (CancelRequested() || (!textGiven && compare && text == last))
                return;  // unchanged: the Done alone ends the refresh
            auto batch = std::make_shared<std::vector<PreparedItem>>();
            QElapsedTimer sinceReport;
            sinceReport.start();
            const auto begin = [&](int total) { report([this, text, total] { takeIn(text, total); }); };
            bool reported = false;
            const auto item = [&](PreparedItem&& read) {
                batch->push_back(std::move(read));
                if (!reported || sinceReport.elapsed() >= kReportEveryMs) {
                    reported = true;
                    report([this, batch] { itemsRead(*batch); });
                    batch = std::make_shared<std::vector<PreparedItem>>();
                    sinceReport.restart();
                }
            };
            ReadFeedItems(text, address, begin, item, &CancelRequested, frame);
            if (!batch->empty())
                report([this, batch] { itemsRead(*batch); });
        },
        [this] { readingEnded(); });
}

void RefreshFeed::storeOfflineItem()
{
    NewsStore& news = state_.news;
    view_.hideLoadingPanel();
    news.EmptyItems();
    news.EmptyPictures();
    news.Record.setTitle(kOfflineTitle);
    news.Record.setPubDate(clock_.localNow().toString(QStringLiteral("dd-MM-yyyy")));
    news.Record.setImageUrl(QString());
    news.Record.setItemLink(QString());
    news.Record.setDescription(kOfflineText);
    news.StoreRecord();
    news.Pictures.add(TrimSpaces(news.Record.Title()), view_.offlinePicture());
    // Forget the last feed, so that the first download that works again is
    // taken in even when the portal's feed has not changed meanwhile.
    news.FeedText.clear();
}

void RefreshFeed::takeIn(const QString& feedText, int total)
{
    NewsStore& news = state_.news;
    news.EmptyItems();
    news.EmptyPictures();
    view_.setFeedLabel(state_.settings.FeedUrl);
    view_.hideCard();
    news.SetFeedText(feedText, total);
    step_ = Step::TakingIn;
    total_ = total;
    nextItem_ = 2;
    progressShown_ = 1;
    pending_.clear();
    inFlight_.clear();
    ready_.clear();
    incomplete_ = false;
    picturesHeld_ = 0;
    downloads_ = 0;
    // Decoded at the frame's size times the ratio, four bytes a pixel at most.
    pictureRatio_ = view_.pictureDevicePixelRatio();
    const QSize decoded = (QSizeF(kShownPictureSize) * pictureRatio_).toSize();
    const qint64 bytesEach = qMax<qint64>(1, qint64(decoded.width()) * decoded.height() * 4);
    maxPicturesHeld_ = int(qMin<qint64>(limits_.maxPicturesHeld, limits_.maxPictureBytes / bytesEach));
    cache_.beginRefresh();
    if (total_ < 2) {
        view_.hideLoadingPanel();
        finish();
    }
}

void RefreshFeed::itemsRead(std::vector<PreparedItem>& items)
{
    if (step_ != Step::TakingIn)
        return;
    for (PreparedItem& item : items)
        ready_.push_back(std::move(item));
    schedulePass();
}

// The text was the last feed's, or every item has been handed over.
void RefreshFeed::readingEnded()
{
    readingEnded_ = true;
    if (step_ == Step::Reading)
        finish();
    else if (step_ == Step::TakingIn)
        fileArrivedPictures();
}

// With one worker each item waits for the picture before it, as in a plain
// loop. With more, items run ahead of the pictures filed by enough to keep
// every worker busy, and no further, so the progress shows the pictures.
bool RefreshFeed::passAllowed() const
{
    const int workers = jobs_->workerCount();
    const int ahead = workers > 1 ? workers * 4 : 1;
    return step_ == Step::TakingIn && !ready_.empty() && int(pending_.size()) < ahead;
}

void RefreshFeed::schedulePass()
{
    if (passAllowed())
        passTimer_.start();
}

// Items are stored for a few milliseconds at a time, then the window's
// events run.
void RefreshFeed::runPass()
{
    QElapsedTimer slice;
    slice.start();
    while (passAllowed() && slice.elapsed() < kPassSliceMs)
        storeItem();
    fileArrivedPictures();
}

// One item: its record stored, its picture found or asked for.
void RefreshFeed::storeItem()
{
    PreparedItem item = std::move(ready_.front());
    ready_.pop_front();
    auto pending = std::make_unique<PendingPicture>();
    pending->item = nextItem_++;
    pending->title = std::move(item.key);
    const QString address = std::move(item.pictureAddress);
    state_.news.StoreRead(std::move(item));
    PendingPicture* target = pending.get();
    pending_.push_back(std::move(pending));
    if (const std::optional<QImage> now = findPicture(target, address)) {
        target->arrived = true;
        target->picture = *now;
    }
    fileReadyPictures();
}

// The item's picture when it is known at once (null for none), or nothing
// when it is on its way.
std::optional<QImage> RefreshFeed::findPicture(PendingPicture* pending, const QString& address)
{
    if (address.isEmpty())
        return QImage();  // nothing to fetch: the item has no picture
    if (const KeptPicture* kept = cache_.current(address))
        return kept->picture;
    if (const auto request = inFlight_.find(address); request != inFlight_.end()) {
        request->waiting.push_back(pending);
        return std::nullopt;
    }
    if (picturesHeld_ >= maxPicturesHeld_)
        return QImage();  // past the memory budget: the empty frame
    // Not held: perhaps kept on the disk, found out by the same job that
    // would download it, and counted as a download until it is known.
    std::optional<KeptPicture> kept = cache_.takePrevious(address);
    if (!kept && (pastDeadline_ || downloads_ >= limits_.maxPictureDownloads)) {
        incomplete_ = true;  // left for the next refresh
        return QImage();
    }
    ++picturesHeld_;
    // Together the last feed's pictures and this one's stay within the
    // budget: the last feed's go from its end, where the items its
    // successor dropped were.
    cache_.trimPrevious(maxPicturesHeld_ - picturesHeld_);
    // Fresh by its Cache-Control, or no time left to ask: shown as it is.
    if (kept && (clock_.monotonicMs() < kept->freshUntilMs || pastDeadline_)) {
        cache_.keep(address, *kept, pending->item);
        return kept->picture;
    }
    if (!kept)
        ++downloads_;
    requestPicture(pending, address, kept.value_or(KeptPicture{}));
    return std::nullopt;
}

// A kept picture is asked for with its validators, a new one with those
// of the cache's copy, if any; a copy still fresh is used without asking.
void RefreshFeed::requestPicture(PendingPicture* pending, const QString& address, KeptPicture kept)
{
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".jpg"), clock_, random_);
    const qreal ratio = pictureRatio_;
    const FetchValidators held = kept.validators;
    const std::shared_ptr<DiskCache> disk = kept.picture.isNull() && diskCache() ? disk_ : nullptr;
    const QString key = pictureKey(address);
    const qint64 now = clock_.wallSeconds();
    auto answer = std::make_shared<PictureAnswer>();
    inFlight_.insert(address, {{pending}, std::move(kept), pending->item});
    jobs().submit(
        [file, address, ratio, held, disk, key, now, answer](Fetcher& fetcher) {
            std::optional<DiskEntry> entry = disk ? disk->read(key, now) : std::nullopt;
            if (entry) {
                // Outside input like any download: walked and bounded alike.
                answer->picture = LoadPictureBytes(entry->payload, kShownPictureSize, ratio);
                if (answer->picture.isNull()) {
                    disk->remove(key);
                    entry.reset();
                }
                answer->cached = !answer->picture.isNull();
                answer->cachedValidators = entry ? entry->validators : FetchValidators{};
                answer->cachedFreshUntil = entry ? entry->freshUntil : 0;
            }
            if (entry && entry->freshUntil > now) {
                answer->asked = false;
                answer->result.outcome = FetchOutcome::NotModified;
                return;
            }
            ScopedTempFile pictureFile(file);
            answer->result = fetcher.fetch(address, pictureFile.path(), entry ? entry->validators : held);
            if (answer->result.outcome == FetchOutcome::Stored) {
                answer->picture = LoadPicture(pictureFile.path(), kShownPictureSize, ratio);
                answer->cached = false;
            }
        },
        [this, address, answer] { pictureArrived(address, *answer); });
}

void RefreshFeed::pictureArrived(const QString& address, const PictureAnswer& answer)
{
    PictureRequest request = inFlight_.take(address);
    KeptPicture kept = std::move(request.kept);
    const FetchResult& result = answer.result;
    if (answer.cached) {
        // No download after all: the cache had it.
        --downloads_;
        const qint64 left = qBound<qint64>(0, answer.cachedFreshUntil - clock_.wallSeconds(), qint64(1) << 40);
        kept = {answer.picture, answer.cachedValidators, clock_.monotonicMs() + left * 1000};
    }
    bool noStore = false;
    bool keepOnDisk = answer.asked;
    switch (result.outcome) {
    case FetchOutcome::Stored:  // a new picture, or one changed under its address
        kept = {answer.picture, result.validators, freshUntil(result.cache)};
        noStore = result.cache.noStore;
        break;
    case FetchOutcome::NotModified:
        if (!answer.asked)
            break;  // fresh in the cache: nothing new to keep
        kept.validators = result.validators;
        kept.freshUntilMs = freshUntil(result.cache);
        noStore = result.cache.noStore;
        break;
    case FetchOutcome::Failed:  // a kept one still shows, and is asked about again next time
        keepOnDisk = false;
        break;
    }
    if (keepOnDisk && !kept.picture.isNull())
        keepPicture(address, kept, result.cache);
    // A failed or non-picture download is not kept: the next refresh tries again.
    if (kept.picture.isNull())
        --picturesHeld_;
    else if (onlyWhatChanged_ && !noStore)
        cache_.keep(address, kept, request.position);
    for (PendingPicture* pending : request.waiting) {
        pending->arrived = true;
        pending->picture = kept.picture;
    }
    fileArrivedPictures();
}

// Without a max-age a picture is asked about each time its item comes again.
qint64 RefreshFeed::freshUntil(const CacheRule& rule) const
{
    const qint64 now = clock_.monotonicMs();
    return now + qMin<qint64>(rule.freshSeconds(), qint64(1) << 40) * 1000;
}

// What has arrived is shown; the downloads still running are cut short, the
// items still to come are stored without asking for more.
void RefreshFeed::deadlinePassed()
{
    if (step_ == Step::FetchingFeed) {
        jobs().cancelAll();
        feedArrived({}, {}, std::nullopt);  // as a feed that could not be downloaded
        return;
    }
    pastDeadline_ = true;  // the items still to come get no new downloads
    if (step_ != Step::TakingIn)
        return;
    pastDeadline_ = true;
    jobs().cancelAll();
    for (auto it = inFlight_.begin(); it != inFlight_.end(); ++it) {
        const KeptPicture& kept = it->kept;
        if (kept.picture.isNull()) {
            --picturesHeld_;
            incomplete_ = true;
        } else if (onlyWhatChanged_) {
            cache_.keep(it.key(), kept, it->position);
        }
        for (PendingPicture* pending : it->waiting) {
            pending->arrived = true;
            pending->picture = kept.picture;
        }
    }
    inFlight_.clear();
    fileArrivedPictures();
}

// Pictures are filed in item order, so the first of two equal titles wins
// as it would with one download after another.
void RefreshFeed::fileFront()
{
    const PendingPicture& done = *pending_.front();
    if (!done.picture.isNull() && state_.news.Pictures.add(done.title, done.picture))
        emit pictureFiled(done.title, done.picture);
    pending_.pop_front();
}

void RefreshFeed::fileReadyPictures()
{
    showProgress();
    while (!pending_.empty() && pending_.front()->arrived) {
        fileFront();
        showProgress();
    }
}

// The fill shows the item whose picture is awaited, as the plain loop shows
// the item it downloads for: every item before it has its picture filed.
void RefreshFeed::showProgress()
{
    const int upTo = pending_.empty() ? nextItem_ - 1 : pending_.front()->item;
    while (progressShown_ < upTo) {
        const int i = ++progressShown_;
        view_.showLoadingPanel();
        view_.setFillWidth(float((double(i) * 100.0 / double(total_)) * (view_.trackWidth() / 100.0)));
    }
}

void RefreshFeed::fileArrivedPictures()
{
    fileReadyPictures();
    if (readingEnded_ && ready_.empty() && pending_.empty()) {
        view_.hideLoadingPanel();
        finish();
        return;
    }
    schedulePass();
}

void RefreshFeed::finish()
{
    deadline_.stop();
    // Nothing more of this refresh's reading is wanted.
    if (reader_)
        reader_->cancelAll();
    ready_.clear();
    // Only the addresses of the feed taken in stay, so the cache is bounded by it.
    cache_.endRefresh();
    cacheWait_.stop();
    ++feedAsk_;
    // After this refresh's writes: the cache within its limits again.
    if (diskCache()) {
        const qint64 now = clock_.wallSeconds();
        keepInCache([now](DiskCache& disk) { disk.trim(now); });
    }
    step_ = Step::Idle;
    emit finished();
}

}  // namespace vs
