#include "feed/refresh_feed.h"

#include "feed/fetch/picture_loader.h"
#include "feed/fetch/temp_names.h"
#include "feed/read/text_scan.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"
#include "platform/clock.h"
#include "platform/job_runner.h"

#include <algorithm>
#include <limits>

namespace vs {

namespace {

const QString kOfflineTitle = QStringLiteral("Ni povezave z internetom");
const QString kOfflineText = QStringLiteral(
    "Vaš računalnik trenutno ni povezan z internetom, tako da je prenos novic onemogočen.");

// The offline item, written into the record field by field.
void storeOfflineRecord(NewsRecord& record, const QDateTime& now)
{
    record.setTitle(kOfflineTitle);
    record.setPubDate(now.toString(QStringLiteral("dd-MM-yyyy")));
    record.setImageUrl(QString());
    record.setItemLink(QString());
    record.setDescription(kOfflineText);
}

}  // namespace

RefreshFeed::RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                         Fetcher& fetcher, QObject* parent)
    : QObject(parent),
      state_(state),
      view_(view),
      clock_(clock),
      random_(random),
      fetcher_(fetcher),
      keeper_(clock),
      pictures_(clock, random, keeper_),
      takeIn_(state.news, view, pictures_)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &RefreshFeed::deadlinePassed);
    pictures_.setAnswered([this] { takeIn_.pictureAnswered(); });
    connect(&takeIn_, &TakeIn::pictureFiled, this, &RefreshFeed::pictureFiled);
    connect(&takeIn_, &TakeIn::ended, this, &RefreshFeed::takenIn);
    connect(&takeIn_, &TakeIn::firstItemReady, this, [this] { emit firstItemReady(!hadNews_); });
}

// The runners go first: no job of theirs may outlive what it reports to.
RefreshFeed::~RefreshFeed()
{
    downloads_.reset();
    reader_.reset();
}

void RefreshFeed::setWorkers(DownloadWorkers workers)
{
    workers_ = std::move(workers);
    if (!isRunning())
        downloads_.reset();
}

void RefreshFeed::setFetchOnlyWhatChanged(bool on)
{
    onlyWhatChanged_ = on;
    validators_ = {};
    pictures_.setKeepBetweenRefreshes(on);
}

void RefreshFeed::setLimits(const RefreshLimits& limits) { limits_ = limits; }

void RefreshFeed::makeRunners()
{
    if (!downloads_) {
        fetchers_ = std::make_shared<FetcherPool>(fetcher_, workers_);
        downloads_ = std::make_unique<JobRunner>(workers_.workerCount());
    }
    if (!reader_)
        reader_ = std::make_unique<JobRunner>(1);
    pictures_.setJobs(downloads_.get(), fetchers_, state_.TempDir);
}

bool RefreshFeed::keepsBetweenRuns() const { return onlyWhatChanged_ && !state_.CacheDir.isEmpty(); }

void RefreshFeed::start()
{
    if (isRunning())
        return;
    state_.LastConnect = clock_.now();
    step_ = Step::FetchingFeed;
    pastDeadline_ = false;
    feedFailed_ = false;
    makeRunners();
    keeper_.use(keepsBetweenRuns() ? state_.CacheDir : QString(), limits_.cache);
    deadline_.start(int(std::clamp<qint64>(limits_.deadlineMs, 0, std::numeric_limits<int>::max())));
    // Without a feed of this run's to ask about (the first refresh, or the
    // first after the offline item), the last run's is asked about.
    if (validators_.isEmpty() && keeper_.disk()) {
        keeper_.readFeed(state_.settings.FeedUrl,
                         [this](std::optional<DiskEntry> kept) { keptFeedRead(std::move(kept)); });
        return;
    }
    fetchFeed(onlyWhatChanged_ ? validators_ : FetchValidators{}, std::nullopt);
}

// With nothing on show, the kept news are shown first and the feed asked
// about after them; else the kept feed is taken in only when the server says
// it still holds.
void RefreshFeed::keptFeedRead(std::optional<DiskEntry> kept)
{
    if (!kept || kept->validators.isEmpty()) {
        fetchFeed({}, std::nullopt);
        return;
    }
    if (!haveNews_) {
        keptFirst_ = true;
        keptValidators_ = kept->validators;
        feedAddress_ = QUrl(kept->address.isEmpty() ? state_.settings.FeedUrl.trimmed() : kept->address);
        read({.bytes = kept->payload, .contentType = kept->contentType});
        return;
    }
    const FetchValidators send = kept->validators;
    fetchFeed(send, std::move(kept));
}

// kept: the entry the validators came from, taken in when they still hold.
void RefreshFeed::fetchFeed(const FetchValidators& send, std::optional<DiskEntry> kept)
{
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".tmp"), clock_, random_);
    Fetcher& feedFetcher = fetcher_;  // one feed at a time, so never used by two threads at once
    downloads_->run<FeedDownload>(
        [&feedFetcher, address = state_.settings.FeedUrl, file, send] {
            return DownloadFeed(feedFetcher, address, file, send);
        },
        [this, kept = std::move(kept)](FeedDownload&& download) { feedArrived(download, kept); });
}

void RefreshFeed::cancel()
{
    if (downloads_)
        downloads_->cancelAll();
    if (reader_)
        reader_->cancelAll();
    keeper_.dropFeedRead();
    deadline_.stop();
    incomplete_ = incomplete_ || step_ == Step::TakingIn;
    pictures_.cancel();
    takeIn_.cancel();
    keptFirst_ = false;
    step_ = Step::Idle;
}

void RefreshFeed::feedArrived(const FeedDownload& download, const std::optional<DiskEntry>& kept)
{
    const FetchResult& result = download.result;
    switch (result.outcome) {
    case FetchOutcome::Failed:
        validators_ = {};
        feedFailed_ = true;
        if (haveNews_)
            storeOfflineAmongNews();
        else
            storeOfflineItem();
        finish();
        return;
    case FetchOutcome::NotModified:
        // The last run's feed is this one's, and the stores still lack it.
        if (kept) {
            validators_ = result.validators;
            feedAddress_ = feedSource(result);
            read({.bytes = kept->payload, .contentType = kept->contentType});
            return;
        }
        // What the last take-in left for later is fetched now.
        if (incomplete_)
            read({.text = state_.news.FeedText});
        else
            finish();
        return;
    case FetchOutcome::Stored:
        break;
    }
    validators_ = result.validators;
    feedAddress_ = feedSource(result);
    if (keeper_.disk())
        keeper_.keepFeed(state_.settings.FeedUrl, result, download.bytes, feedAddress_.toString());
    read({.bytes = download.bytes, .contentType = result.contentType});
}

// Relative addresses of the feed resolve against where it came from: after
// redirects, or where a site's page led.
QUrl RefreshFeed::feedSource(const FetchResult& result) const
{
    return QUrl(result.finalAddress.isEmpty() ? state_.settings.FeedUrl.trimmed() : result.finalAddress);
}

void RefreshFeed::storeOfflineItem()
{
    NewsStore& news = state_.news;
    view_.hideLoadingPanel();
    news.EmptyItems();
    news.EmptyPictures();
    storeOfflineRecord(news.Record, clock_.localNow());
    news.StoreRecord();
    news.Pictures.add(TrimSpaces(news.Record.Title()), view_.offlinePicture());
    // Forget the last feed, so that the first download that works again is
    // taken in even when the portal's feed has not changed meanwhile.
    news.FeedText.clear();
    haveNews_ = false;
}

// The news on show stay, and the offline item among them tells that they
// are not current; the first download that works again takes the feed in
// anew, changed or not, and the offline item goes with it.
void RefreshFeed::storeOfflineAmongNews()
{
    incomplete_ = true;
    if (offlineAmongNews_)
        return;
    NewsStore& news = state_.news;
    storeOfflineRecord(news.Record, clock_.localNow());
    news.StoreRecord();
    news.Pictures.add(TrimSpaces(news.Record.Title()), view_.offlinePicture());
    // It counts among the items shown, as the feed's own do.
    news.SetFeedText(news.FeedText, news.FeedSegments() + 1);
    offlineAmongNews_ = true;
    emit offlineAmongNews(int(news.Items.size()));
}

// ReadFeed on the reader's worker: the window's thread gets the text to
// take in, then the items in batches; a text that is the last one's (unless
// the last take-in left pictures for later) ends the refresh.
void RefreshFeed::read(FeedToRead feed)
{
    step_ = Step::Reading;
    feed.lastText = state_.news.FeedText;
    feed.compareWithLast = !incomplete_;
    feed.address = feedAddress_.isEmpty() ? QUrl(state_.settings.FeedUrl.trimmed()) : feedAddress_;
    // Where a feed offers a picture in several sizes, the one for the frame.
    feed.frame = {kShownPictureSize.width(), view_.pictureDevicePixelRatio()};
    reader_->submitReporting(
        [this, feed = std::move(feed)](const JobRunner::Report& report) mutable {
            ReadFeed(
                std::move(feed),
                [this, &report](const QString& text, int segments) {
                    report([this, text, segments] { takeIn(text, segments); });
                },
                [this, &report](std::vector<PreparedItem>&& items) {
                    auto batch = std::make_shared<std::vector<PreparedItem>>(std::move(items));
                    report([this, batch] { takeIn_.add(std::move(*batch)); });
                },
                &CancelRequested);
        },
        [this] { readingEnded(); });
}

void RefreshFeed::takeIn(const QString& feedText, int segments)
{
    step_ = Step::TakingIn;
    incomplete_ = false;
    offlineAmongNews_ = false;
    hadNews_ = haveNews_;
    haveNews_ = segments >= 2;
    pictures_.begin(limits_, view_.pictureDevicePixelRatio(), !keptFirst_);
    if (pastDeadline_)
        pictures_.deadlinePassed();
    takeIn_.begin(feedText, segments, state_.settings.FeedUrl, downloads_->workerCount());
    if (segments < 2) {
        view_.hideLoadingPanel();
        takeIn_.cancel();
        takenIn();
    }
}

// The text was the last feed's, or every item has been handed over.
void RefreshFeed::readingEnded()
{
    if (step_ == Step::Reading)
        takenIn();
    else if (step_ == Step::TakingIn)
        takeIn_.readingEnded();
}

// After the kept news, the feed itself; a kept feed that showed nothing is
// not asked about with its validators, or a 304 would leave nothing on show.
void RefreshFeed::takenIn()
{
    incomplete_ = incomplete_ || pictures_.leftForLater();
    if (!keptFirst_) {
        finish();
        return;
    }
    keptFirst_ = false;
    step_ = Step::FetchingFeed;
    fetchFeed(haveNews_ ? keptValidators_ : FetchValidators{}, std::nullopt);
}

// What has arrived is shown; the downloads still running are cut short, the
// items still to come are stored without asking for more.
void RefreshFeed::deadlinePassed()
{
    pastDeadline_ = true;
    if (step_ == Step::FetchingFeed) {
        keeper_.dropFeedRead();
        downloads_->cancelAll();
        feedArrived({}, std::nullopt);  // as a feed that could not be downloaded
    } else if (step_ == Step::TakingIn) {
        pictures_.deadlinePassed();
    }
}

void RefreshFeed::finish()
{
    if (step_ == Step::Idle)
        return;
    deadline_.stop();
    // Nothing more of this refresh's reading is wanted.
    reader_->cancelAll();
    keeper_.dropFeedRead();
    incomplete_ = incomplete_ || pictures_.leftForLater();
    // Only the addresses of the feed taken in stay, so the memory is bounded by it.
    pictures_.end();
    keeper_.trim();
    step_ = Step::Idle;
    emit finished();
}

}  // namespace vs
