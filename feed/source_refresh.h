#pragma once

#include "feed/cache_keeper.h"
#include "feed/fetch/feed_download.h"
#include "feed/fetch/fetcher_pool.h"
#include "feed/picture_requests.h"
#include "feed/read/feed_items.h"
#include "feed/refresh_limits.h"
#include "feed/take_in.h"
#include "platform/fetcher.h"
#include "platform/job_runner.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace vs {

class Clock;
class Random;
class RefreshView;
struct SaverState;

// The offline item, written into the record field by field.
void StoreOfflineRecord(NewsRecord& record, const QDateTime& now);

// What the feeds of one refresh share besides the cache between runs: the
// download workers and their fetchers.
struct SharedRefreshParts {
    JobRunner* downloads = nullptr;
    std::shared_ptr<FetcherPool> fetchers;
};

// One feed's cycle, the window's thread side; every job is a named
// function of fetch/ or read/ on a worker:
//
//   Idle          nothing runs
//   FetchingFeed  the kept feed read (CacheKeeper), then DownloadFeed
//   Reading       ReadFeed compares the text with the last one, reads its items
//   TakingIn      TakeIn files them as they come, PictureRequests asks FetchPicture
//   -> Idle       finished(): failed, unchanged, or the feed taken in
//
// News kept between runs are shown before the network is asked: with
// nothing of this feed on show yet, the kept feed goes through Reading and
// TakingIn with the pictures the cache keeps, and only then is the feed
// downloaded, with the kept validators.
//
// A feed that cannot be downloaded leaves its news on show. When the
// offline item is this feed's own (the one feed of a refresh), it is
// stored alone where nothing is on show, and among the news otherwise.
class SourceRefresh : public QObject {
    Q_OBJECT
public:
    // The feed at `address` fills the part `source` of the stores
    // (NewsStore::Sources), downloaded through `feedFetcher`.
    SourceRefresh(int source, QString address, SaverState& state, RefreshView& view, const Clock& clock,
                  Random& random, std::shared_ptr<Fetcher> feedFetcher, CacheKeeper& keeper,
                  QObject* parent = nullptr);
    ~SourceRefresh() override;

    void setOwnsOffline(bool on) { ownsOffline_ = on; }
    // The pictures held at once, shared with the refresh's other feeds.
    void setBudget(PictureBudget* budget) { pictures_.setBudget(budget, source_); }
    void setFetchOnlyWhatChanged(bool on);
    void setLimits(const RefreshLimits& limits) { limits_ = limits; }

    void start(const SharedRefreshParts& parts);
    bool isRunning() const { return step_ != Step::Idle; }
    void cancel();
    bool feedFailed() const { return feedFailed_; }
    bool hasNews() const { return haveNews_; }
    int index() const { return source_; }
    // The stores hold news of this feed: the offline item is no longer
    // among them, or will go with the next take-in.
    void forgetOffline();

signals:
    void finished();
    void pictureFiled(const QString& key, const QImage& picture);
    void firstItemReady(bool replacesNoNews);
    void offlineAmongNews(int position);

private:
    enum class Step { Idle, FetchingFeed, Reading, TakingIn };

    void keptFeedRead(std::optional<DiskEntry> kept);
    void fetchFeed(const FetchValidators& send, std::optional<DiskEntry> kept);
    void feedArrived(const FeedDownload& download, const std::optional<DiskEntry>& kept);
    QUrl feedSource(const FetchResult& result) const;
    void storeOfflineItem();
    void storeOfflineAmongNews();
    void read(FeedToRead feed);
    void takeIn(const QString& feedText, int segments);
    void readingEnded();
    void takenIn();
    void deadlinePassed();
    void finish();

    const int source_;
    const QString address_;
    SaverState& state_;
    RefreshView& view_;
    const Clock& clock_;
    Random& random_;
    std::shared_ptr<Fetcher> feedFetcher_;
    CacheKeeper& keeper_;
    SharedRefreshParts parts_;
    JobRunner::Group group_;  // this feed's downloads among the others'
    std::unique_ptr<JobRunner> reader_;
    PictureRequests pictures_;
    TakeIn takeIn_;
    bool ownsOffline_ = true;
    bool onlyWhatChanged_ = true;
    RefreshLimits limits_;
    FetchValidators validators_;  // of the last feed taken in
    QUrl feedAddress_;            // where the last feed read came from
    // The last take-in left pictures for later (deadline, download limit):
    // the next refresh takes the feed in again, changed or not.
    bool incomplete_ = false;

    Step step_ = Step::Idle;
    bool pastDeadline_ = false;
    bool feedFailed_ = false;
    bool haveNews_ = false;  // its part of the stores holds news of the feed
    bool hadNews_ = false;   // before the take-in under way
    bool offlineAmongNews_ = false;
    // The kept feed is being taken in; the download follows with these.
    bool keptFirst_ = false;
    FetchValidators keptValidators_;
    bool askedOwn_ = false;  // the download under way asks the feed's own address
    quint64 keptAsk_ = 0;
    QTimer deadline_;
};

}  // namespace vs
