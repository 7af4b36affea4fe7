#pragma once

#include "feed/cache_keeper.h"
#include "feed/fetch/feed_download.h"
#include "feed/fetch/fetcher_pool.h"
#include "feed/picture_requests.h"
#include "feed/read/feed_items.h"
#include "feed/refresh_limits.h"
#include "feed/take_in.h"
#include "platform/fetcher.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace vs {

class Clock;
class JobRunner;
class Random;
class RefreshView;
struct SaverState;

// The feed refresh cycle: downloads the chosen channel's feed and, when its
// text changed, refills Items and Pictures item by item behind the loading
// panel; a failed download leaves the offline item alone in the stores.
//
// The window's thread only starts jobs, takes their results, files and
// paints; every job is a named function of fetch/ or read/ on a worker:
//
//   Idle          nothing runs
//   FetchingFeed  the kept feed read (CacheKeeper), then DownloadFeed
//   Reading       ReadFeed compares the text with the last one, reads its items
//   TakingIn      TakeIn files them as they come, PictureRequests asks FetchPicture
//   -> Idle       finished(): offline, unchanged, or the feed taken in
//
// News kept between runs are shown before the network is asked: with
// nothing on show yet, the kept feed goes through Reading and TakingIn with
// the pictures the cache keeps, and only then is the feed downloaded, with
// the kept validators. A feed that cannot be downloaded while news are on
// show leaves them there, with the offline item among them.
//
// A refresh costs what changed: the feed is asked for with the validators
// of the last one taken in (a 304 is the unchanged feed), and pictures are
// kept across refreshes (PictureRequests). Between runs the same, through
// the user's cache (SaverState::CacheDir): a start asks with the validators
// the last run kept and takes the kept feed in on a 304.
//
// A refresh is bounded: past its deadline or its number of downloads the
// items come without the pictures still missing, and the next refresh takes
// the feed in again for them, even when it has not changed. Pictures past
// the memory budget are never fetched: their items show the empty frame.
class RefreshFeed : public QObject {
    Q_OBJECT
public:
    RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random, Fetcher& fetcher,
                QObject* parent = nullptr);
    ~RefreshFeed() override;

    // Where the downloads run; takes effect at the next start. The feed
    // itself always comes through the fetcher given to the constructor.
    void setWorkers(DownloadWorkers workers);
    // Off: every refresh fetches the whole feed and every picture again.
    void setFetchOnlyWhatChanged(bool on);
    // Takes effect at the next start.
    void setLimits(const RefreshLimits& limits);

    // Starts a cycle; does nothing while one runs.
    void start();
    bool isRunning() const { return step_ != Step::Idle; }
    // Writes to the cache still under way; they outlive the refresh.
    bool isKeeping() const { return keeper_.isKeeping(); }
    // Cuts every download short and drops the rest of the cycle; the files
    // it made are gone once the workers have let go of them.
    void cancel();
    // Whether the last cycle's feed download failed.
    bool feedFailed() const { return feedFailed_; }
    // Whether the stores hold news of a feed, not the offline item alone.
    bool hasNews() const { return haveNews_; }

signals:
    // The cycle ended: offline, unchanged feed, or the feed taken in.
    void finished();
    // A picture went into Pictures under the item title key; a card that
    // shows that item can show it now.
    void pictureFiled(const QString& key, const QImage& picture);
    // The first item of a feed taken in is whole: it can be shown, at once
    // when it replaces no news (nothing on show yet, or the offline item alone).
    void firstItemReady(bool replacesNoNews);
    // The feed could not be downloaded: the offline item is at this
    // position of Items, among the news still on show.
    void offlineAmongNews(int position);

private:
    enum class Step { Idle, FetchingFeed, Reading, TakingIn };

    void makeRunners();
    bool keepsBetweenRuns() const;
    void keptFeedRead(std::optional<DiskEntry> kept);
    void fetchFeed(const FetchValidators& send, std::optional<DiskEntry> kept);
    void feedArrived(const FeedDownload& download, const std::optional<DiskEntry>& kept);
    QUrl feedSource(const FetchResult& result) const;
    void storeOfflineItem();
    void storeOfflineAmongNews();
    void takenIn();
    void read(FeedToRead feed);
    void takeIn(const QString& feedText, int segments);
    void readingEnded();
    void deadlinePassed();
    void finish();

    SaverState& state_;
    RefreshView& view_;
    const Clock& clock_;
    Random& random_;
    Fetcher& fetcher_;
    DownloadWorkers workers_;
    std::shared_ptr<FetcherPool> fetchers_;
    std::unique_ptr<JobRunner> downloads_;  // the feed's and the pictures'
    std::unique_ptr<JobRunner> reader_;
    CacheKeeper keeper_;
    PictureRequests pictures_;
    TakeIn takeIn_;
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
    // The stores hold news of a feed (not the offline item alone).
    bool haveNews_ = false;
    bool hadNews_ = false;  // before the take-in under way
    bool offlineAmongNews_ = false;
    // The kept feed is being taken in; the download follows with these.
    bool keptFirst_ = false;
    FetchValidators keptValidators_;
    QTimer deadline_;
};

}  // namespace vs
