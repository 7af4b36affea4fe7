#include "feed/source_refresh.h"

#include "feed/fetch/picture_loader.h"
#include "feed/fetch/temp_names.h"
#include "feed/read/text_scan.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"
#include "platform/clock.h"

#include <algorithm>
#include <limits>

namespace vs {

namespace {

const QString kOfflineTitle = QStringLiteral("Ni povezave z internetom");
const QString kOfflineText = QStringLiteral(
    "Vaš računalnik trenutno ni povezan z internetom, tako da je prenos novic onemogočen.");

}  // namespace

void StoreOfflineRecord(NewsRecord& record, const QDateTime& now)
{
    record.setTitle(kOfflineTitle);
    record.setPubDate(now.toString(QStringLiteral("dd-MM-yyyy")));
    record.setImageUrl(QString());
    record.setItemLink(QString());
    record.setDescription(kOfflineText);
}

SourceRefresh::SourceRefresh(int source, QString address, SaverState& state, RefreshView& view, const Clock& clock,
                             Random& random, std::shared_ptr<Fetcher> feedFetcher, CacheKeeper& keeper,
                             QObject* parent)
    : QObject(parent),
      source_(source),
      address_(std::move(address)),
      state_(state),
      view_(view),
      clock_(clock),
      random_(random),
      feedFetcher_(std::move(feedFetcher)),
      keeper_(keeper),
      pictures_(clock, random, keeper),
      takeIn_(state.news, source, view, pictures_)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &SourceRefresh::deadlinePassed);
    pictures_.setAnswered([this] { takeIn_.pictureAnswered(); });
    connect(&takeIn_, &TakeIn::pictureFiled, this, &SourceRefresh::pictureFiled);
    connect(&takeIn_, &TakeIn::ended, this, &SourceRefresh::takenIn);
    connect(&takeIn_, &TakeIn::firstItemReady, this, [this] { emit firstItemReady(!hadNews_); });
}

// The reader goes first: no job of its may outlive what it reports to.
SourceRefresh::~SourceRefresh() { reader_.reset(); }

void SourceRefresh::setFetchOnlyWhatChanged(bool on)
{
    onlyWhatChanged_ = on;
    validators_ = {};
    pictures_.setKeepBetweenRefreshes(on);
}

void SourceRefresh::start(const SharedRefreshParts& parts)
{
    if (isRunning())
        return;
    parts_ = parts;
    group_ = parts_.downloads->newGroup();
    if (!reader_)
        reader_ = std::make_unique<JobRunner>(1);
    pictures_.setJobs(parts_.downloads, group_, parts_.fetchers, state_.TempDir);
    step_ = Step::FetchingFeed;
    pastDeadline_ = false;
    feedFailed_ = false;
    deadline_.start(int(std::clamp<qint64>(limits_.deadlineMs, 0, std::numeric_limits<int>::max())));
    // Without a feed of this run's to ask about (the first refresh, or the
    // first after the offline item), the last run's is asked about.
    if (validators_.isEmpty() && keeper_.disk()) {
        keptAsk_ = keeper_.readFeed(address_, [this](std::optional<DiskEntry> kept) { keptFeedRead(std::move(kept)); });
        return;
    }
    fetchFeed(onlyWhatChanged_ ? validators_ : FetchValidators{}, std::nullopt);
}

// With nothing on show, the kept news are shown first and the feed asked
// about after them; else the kept feed is taken in only when the server says
// it still holds.
void SourceRefresh::keptFeedRead(std::optional<DiskEntry> kept)
{
    if (!kept || kept->validators.isEmpty()) {
        fetchFeed({}, std::nullopt);
        return;
    }
    if (!haveNews_) {
        keptFirst_ = true;
        keptValidators_ = kept->validators;
        feedAddress_ = QUrl(kept->address.isEmpty() ? address_.trimmed() : kept->address);
        read({.bytes = kept->payload, .contentType = kept->contentType});
        return;
    }
    const FetchValidators send = kept->validators;
    if (!kept->address.isEmpty())
        feedAddress_ = QUrl(kept->address);
    fetchFeed(send, std::move(kept));
}

// kept: the entry the validators came from, taken in when they still hold.
// The validators are the feed's own, not those of the address it was found
// by: with them the feed is asked for where it came from (a site's page led
// there, or a redirect), and a page's "not modified" never stands for it.
void SourceRefresh::fetchFeed(const FetchValidators& send, std::optional<DiskEntry> kept)
{
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".tmp"), clock_, random_);
    const QString own = feedAddress_.toString(QUrl::FullyEncoded);
    askedOwn_ = !send.isEmpty() && feedAddress_.isValid() && !own.isEmpty() && own != QUrl(address_.trimmed()).toString(QUrl::FullyEncoded);
    const QString address = askedOwn_ ? own : address_;
    // One download of this feed at a time, so never used by two threads at
    // once; shared with the job, so a worker left behind at the end still has it.
    parts_.downloads->run<FeedDownload>(
        [fetcher = feedFetcher_, address, file, send] { return DownloadFeed(*fetcher, address, file, send); },
        [this, kept = std::move(kept)](FeedDownload&& download) { feedArrived(download, kept); }, group_);
}

void SourceRefresh::cancel()
{
    if (parts_.downloads)
        parts_.downloads->cancel(group_);
    if (reader_)
        reader_->cancelAll();
    keeper_.dropFeedRead(keptAsk_);
    deadline_.stop();
    incomplete_ = incomplete_ || step_ == Step::TakingIn;
    pictures_.cancel();
    takeIn_.cancel();
    keptFirst_ = false;
    step_ = Step::Idle;
}

void SourceRefresh::feedArrived(const FeedDownload& download, const std::optional<DiskEntry>& kept)
{
    const FetchResult& result = download.result;
    // Gone from where it came: asked for by the address given, afresh.
    if (result.outcome == FetchOutcome::Failed && askedOwn_ && result.httpStatus >= 400) {
        feedAddress_.clear();
        validators_ = {};
        fetchFeed({}, std::nullopt);
        return;
    }
    switch (result.outcome) {
    case FetchOutcome::Failed:
        validators_ = {};
        feedFailed_ = true;
        if (!ownsOffline_)
            ;  // its news stay as they are; the refresh of all feeds tells the rest
        else if (haveNews_)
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
            read({.text = state_.news.TextOf(source_)});
        else
            finish();
        return;
    case FetchOutcome::Stored:
        break;
    }
    validators_ = result.validators;
    feedAddress_ = feedSource(result);
    if (keeper_.disk())
        keeper_.keepFeed(address_, result, download.bytes, feedAddress_.toString());
    read({.bytes = download.bytes, .contentType = result.contentType});
}

// Relative addresses of the feed resolve against where it came from: after
// redirects, or where a site's page led.
QUrl SourceRefresh::feedSource(const FetchResult& result) const
{
    return QUrl(result.finalAddress.isEmpty() ? address_.trimmed() : result.finalAddress);
}

void SourceRefresh::storeOfflineItem()
{
    NewsStore& news = state_.news;
    view_.hideLoadingPanel();
    news.EmptyItems();
    news.EmptyPictures();
    StoreOfflineRecord(news.Record, clock_.localNow());
    news.StoreRecord();
    news.Cards.back().site = QUrl(address_.trimmed()).host();  // its prompt names the feed's site too
    news.Pictures.add(TrimSpaces(news.Record.Title()), view_.offlinePicture());
    // Forget the last feed, so that the first download that works again is
    // taken in even when the portal's feed has not changed meanwhile.
    news.FeedText.clear();
    haveNews_ = false;
}

// The news on show stay, and the offline item among them tells that they
// are not current; the first download that works again takes the feed in
// anew, changed or not, and the offline item goes with it.
void SourceRefresh::storeOfflineAmongNews()
{
    incomplete_ = true;
    if (offlineAmongNews_)
        return;
    NewsStore& news = state_.news;
    StoreOfflineRecord(news.Record, clock_.localNow());
    news.StoreRecord();
    news.Cards.back().site = QUrl(address_.trimmed()).host();
    news.Pictures.add(TrimSpaces(news.Record.Title()), view_.offlinePicture());
    // It counts among the items shown, as the feed's own do.
    news.SetFeedText(news.FeedText, news.FeedSegments() + 1);
    offlineAmongNews_ = true;
    emit offlineAmongNews(int(news.Items.size()));
}

void SourceRefresh::forgetOffline() { incomplete_ = true; }

// ReadFeed on the reader's worker: the window's thread gets the text to
// take in, then the items in batches; a text that is the last one's (unless
// the last take-in left pictures for later) ends the refresh.
void SourceRefresh::read(FeedToRead feed)
{
    step_ = Step::Reading;
    feed.lastText = state_.news.TextOf(source_);
    feed.compareWithLast = !incomplete_;
    feed.address = feedAddress_.isEmpty() ? QUrl(address_.trimmed()) : feedAddress_;
    feed.maxItems = limits_.maxItems;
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

void SourceRefresh::takeIn(const QString& feedText, int segments)
{
    step_ = Step::TakingIn;
    incomplete_ = false;
    offlineAmongNews_ = false;
    hadNews_ = haveNews_;
    haveNews_ = segments >= 2;
    pictures_.begin(limits_, view_.pictureDevicePixelRatio(), !keptFirst_, segments - 1);
    if (pastDeadline_)
        pictures_.deadlinePassed();
    takeIn_.begin(feedText, segments, address_, parts_.downloads->workerCount());
    if (segments < 2) {
        view_.hideLoadingPanel();
        takeIn_.cancel();
        takenIn();
    }
}

// The text was the last feed's, or every item has been handed over.
void SourceRefresh::readingEnded()
{
    if (step_ == Step::Reading)
        takenIn();
    else if (step_ == Step::TakingIn)
        takeIn_.readingEnded();
}

// After the kept news, the feed itself; a kept feed that showed nothing is
// not asked about with its validators, or a 304 would leave nothing on show.
void SourceRefresh::takenIn()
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
void SourceRefresh::deadlinePassed()
{
    pastDeadline_ = true;
    if (step_ == Step::FetchingFeed) {
        keeper_.dropFeedRead(keptAsk_);
        parts_.downloads->cancel(group_);
        feedArrived({}, std::nullopt);  // as a feed that could not be downloaded
    } else if (step_ == Step::TakingIn) {
        pictures_.deadlinePassed();
    }
}

void SourceRefresh::finish()
{
    if (step_ == Step::Idle)
        return;
    deadline_.stop();
    // Nothing more of this refresh's reading is wanted.
    reader_->cancelAll();
    keeper_.dropFeedRead(keptAsk_);
    incomplete_ = incomplete_ || pictures_.leftForLater();
    // Only the addresses of the feed taken in stay, so the memory is bounded by it.
    pictures_.end();
    pictures_.refreshEnded();
    step_ = Step::Idle;
    emit finished();
}

}  // namespace vs
