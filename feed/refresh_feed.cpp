#include "feed/refresh_feed.h"

#include "feed/feed_decode.h"
#include "feed/feed_reader.h"
#include "feed/parse_item.h"
#include "feed/picture_loader.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"
#include "feed/temp_names.h"
#include "feed/temp_registry.h"
#include "feed/text_scan.h"
#include "platform/clock.h"
#include "platform/fetcher.h"
#include "platform/files.h"

#include <QElapsedTimer>

namespace vs {

namespace {

const QString kItemDelim = QStringLiteral("<item>");
const QString kOfflineTitle = QStringLiteral("Ni povezave z internetom");
const QString kOfflineText = QStringLiteral(
    "Vaš računalnik trenutno ni povezan z internetom, tako da je prenos novic onemogočen.");

// The portal writes &nbsp;, which XML does not know, for a plain space.
QString ReplaceNbsp(QString text)
{
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text;
}

// Cut before the item after the last one kept, so the text counts at most
// maxItems items however it is scanned later.
QString CapItems(QString text, int maxItems)
{
    qsizetype at = -1;
    for (int n = 0; n <= maxItems; ++n) {
        at = text.indexOf(kItemDelim, at + 1);
        if (at < 0)
            return text;
    }
    text.truncate(at);
    return text;
}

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
    pictureCache_.clear();
}

DownloadJobs& RefreshFeed::jobs()
{
    if (!jobs_)
        jobs_ = std::make_unique<DownloadJobs>(fetcher_, workers_);
    return *jobs_;
}

void RefreshFeed::start()
{
    if (isRunning())
        return;
    state_.LastConnect = clock_.now();
    step_ = Step::FetchingFeed;
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".tmp"), clock_, random_);
    const QString address = state_.settings.FeedUrl;
    const FetchValidators send = onlyWhatChanged_ ? validators_ : FetchValidators{};
    Fetcher& feedFetcher = fetcher_;  // one feed at a time, so never used by two threads at once
    // Read and deleted on the worker, so no file outlives its job.
    auto result = std::make_shared<FetchResult>();
    auto bytes = std::make_shared<QByteArray>();
    jobs().submit(
        [file, address, send, result, bytes, &feedFetcher](Fetcher&) {
            ScopedTempFile feedFile(file);
            *result = feedFetcher.fetch(address, feedFile.path(), send);
            if (result->outcome == FetchOutcome::Stored)
                readWholeFile(feedFile.path(), *bytes);  // what could be read, possibly nothing
        },
        [this, result, bytes] { feedArrived(*result, *bytes); });
}

void RefreshFeed::cancel()
{
    if (jobs_)
        jobs_->cancelAll();
    passTimer_.stop();
    pending_.clear();
    segments_.reset();
    step_ = Step::Idle;
}

void RefreshFeed::feedArrived(const FetchResult& result, const QByteArray& bytes)
{
    switch (result.outcome) {
    case FetchOutcome::Failed:
        validators_ = {};
        storeOfflineItem();
        finish();
        return;
    case FetchOutcome::NotModified:
        finish();
        return;
    case FetchOutcome::Stored:
        break;
    }
    validators_ = result.validators;
    const QString feedText = CapItems(MarkItems(ReplaceNbsp(DecodeFeed(bytes, result.contentType))), kMaxItems);
    if (feedText == state_.news.FeedText) {
        finish();
        return;
    }
    takeIn(feedText);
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

void RefreshFeed::takeIn(const QString& feedText)
{
    NewsStore& news = state_.news;
    news.EmptyItems();
    news.EmptyPictures();
    view_.setFeedLabel(state_.settings.FeedUrl);
    view_.hideCard();
    news.FeedText = feedText;
    step_ = Step::TakingIn;
    // One pass over the text finds every item; each pass below only copies.
    segments_ = std::make_unique<Segments>(news.FeedText, kItemDelim);
    total_ = segments_->count();
    feedBase_ = FeedBase(segments_->at(1), QUrl(state_.settings.FeedUrl.trimmed()));
    nextItem_ = 2;
    pending_.clear();
    cacheInUse_.clear();
    if (total_ < 2) {
        view_.hideLoadingPanel();
        finish();
        return;
    }
    schedulePass();
}

// With one worker each item waits for the picture before it, as in a plain
// loop. With more, items run ahead of the pictures filed by enough to keep
// every worker busy, and no further, so the progress shows the pictures.
bool RefreshFeed::passAllowed() const
{
    const int workers = jobs_->workerCount();
    const int ahead = workers > 1 ? workers * 4 : 1;
    return step_ == Step::TakingIn && nextItem_ <= total_ && int(pending_.size()) < ahead;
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

// One item: the progress, its record stored, its picture asked for.
void RefreshFeed::storeItem()
{
    NewsStore& news = state_.news;
    const int i = nextItem_++;
    view_.showLoadingPanel();
    view_.setFillWidth(float((double(i) * 100.0 / double(total_)) * (view_.trackWidth() / 100.0)));
    ParseItem(segments_->at(i), news.Record, feedBase_);
    news.StoreRecord();
    auto pending = std::make_unique<PendingPicture>();
    // Taken now: a display running before the picture arrives reloads Record.
    pending->title = TrimSpaces(news.Record.Title());
    PendingPicture* target = pending.get();
    pending_.push_back(std::move(pending));
    const QString address = PictureAddress(news.Record.ImageUrl());
    if (address.isEmpty()) {
        target->arrived = true;  // nothing to fetch: the item has no picture
    } else if (const QImage cached = cacheInUse_.value(address, pictureCache_.value(address)); !cached.isNull()) {
        cacheInUse_.insert(address, cached);
        target->arrived = true;
        target->picture = cached;
    } else {
        requestPicture(target, address);
    }
    while (!pending_.empty() && pending_.front()->arrived)
        fileFront();
}

void RefreshFeed::requestPicture(PendingPicture* pending, const QString& address)
{
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".jpg"), clock_, random_);
    const qreal ratio = view_.pictureDevicePixelRatio();
    auto picture = std::make_shared<QImage>();
    jobs().submit(
        [file, address, ratio, picture](Fetcher& fetcher) {
            ScopedTempFile pictureFile(file);
            if (fetcher.downloadToFile(address, pictureFile.path()))
                *picture = LoadPicture(pictureFile.path(), kShownPictureSize, ratio);
        },
        [this, pending, picture, address] {
            pending->arrived = true;
            pending->picture = std::move(*picture);
            // A failed or non-picture download is not kept: the next refresh tries again.
            if (onlyWhatChanged_ && !pending->picture.isNull())
                cacheInUse_.insert(address, pending->picture);
            fileArrivedPictures();
        });
}

// Pictures are filed in item order, so the first of two equal titles wins
// as it would with one download after another.
void RefreshFeed::fileFront()
{
    const PendingPicture& done = *pending_.front();
    if (!done.picture.isNull())
        state_.news.Pictures.add(done.title, done.picture);
    pending_.pop_front();
}

void RefreshFeed::fileArrivedPictures()
{
    while (!pending_.empty() && pending_.front()->arrived)
        fileFront();
    if (nextItem_ > total_ && pending_.empty()) {
        view_.hideLoadingPanel();
        // Only the addresses of this feed stay, so the cache is bounded by it.
        pictureCache_ = std::move(cacheInUse_);
        cacheInUse_.clear();
        finish();
        return;
    }
    schedulePass();
}

void RefreshFeed::finish()
{
    segments_.reset();
    step_ = Step::Idle;
    emit finished();
}

}  // namespace vs
