#pragma once

#include "feed/cache_keeper.h"
#include "feed/fetch/fetcher_pool.h"
#include "feed/picture_budget.h"
#include "feed/refresh_limits.h"
#include "feed/refresh_view.h"
#include "feed/source_refresh.h"
#include "platform/fetcher.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vs {

class Clock;
class JobRunner;
class Random;
struct SaverState;

// The feed refresh cycle: downloads the chosen channel's feed (and the
// user's further feeds, side by side) and, when a feed's text changed,
// refills its items and pictures behind the loading panel; a failed download
// of every feed brings the offline item.
//
// Each feed has a cycle of its own (SourceRefresh); this one starts them,
// lets them share the download workers, the cache between runs and the
// saver's budget of items and pictures, and ends when the last one ends.
// With one feed, its cycle fills the stores themselves, as they always were.
// With several, each fills its own part (NewsStore::Sources); one slow,
// broken or unreachable feed holds none of the others, and only when none
// can be downloaded is the offline item shown: alone where no feed's news
// are on show, else as one more source among them, until a feed downloads.
class RefreshFeed : public QObject {
    Q_OBJECT
public:
    RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random, Fetcher& fetcher,
                QObject* parent = nullptr);
    ~RefreshFeed() override;

    // Where the downloads run; takes effect at the next start. The chosen
    // feed always comes through the fetcher given to the constructor, the
    // further ones through fetchers of their own from the same `make`.
    void setWorkers(DownloadWorkers workers);
    // Off: every refresh fetches the whole feed and every picture again.
    void setFetchOnlyWhatChanged(bool on);
    // Takes effect at the next start.
    void setLimits(const RefreshLimits& limits);

    // Starts a cycle; does nothing while one runs.
    void start();
    // Starts a cycle of the feeds whose last download failed, every feed's
    // when there is one; LastConnect, the usual refresh's, stays. Does
    // nothing while a cycle runs.
    void retryFailed();
    bool isRunning() const { return running_ > 0; }
    // Writes to the cache still under way; they outlive the refresh.
    bool isKeeping() const { return keeper_.isKeeping(); }
    // Cuts every download short and drops the rest of the cycle; the files
    // it made are gone once the workers have let go of them.
    void cancel();
    // Whether the last cycle could download no feed.
    bool feedFailed() const { return feedFailed_; }
    // Whether the last cycle could not download a feed, one of several or the one.
    bool someFeedFailed() const;
    // Whether the stores hold news of a feed, not the offline item alone.
    bool hasNews() const;

signals:
    // The cycle ended: offline, unchanged feed, or the feed taken in.
    void finished();
    // A picture went into Pictures under this key (NewsStore::PictureKey);
    // a card that shows that item can show it now.
    void pictureFiled(const QString& key, const QImage& picture);
    // A feed's first item taken in is whole: it can be shown, at once when
    // it replaces no news (nothing on show yet, or the offline item alone).
    void firstItemReady(bool replacesNoNews);
    // No feed could be downloaded: the offline item is at this position of
    // Items, among the news still on show.
    void offlineAmongNews(int position);

private:
    void makeSources();
    void startSources(bool onlyFailed);
    void makeRunners();
    void sourceEnded();
    void storeOfflineSource();
    void dropOfflineSource();

    SaverState& state_;
    RefreshView& view_;
    const Clock& clock_;
    Random& random_;
    Fetcher& fetcher_;
    DownloadWorkers workers_;
    std::shared_ptr<FetcherPool> fetchers_;
    std::unique_ptr<JobRunner> downloads_;
    CacheKeeper keeper_;
    bool onlyWhatChanged_ = true;
    RefreshLimits limits_;
    class Progress;
    std::unique_ptr<Progress> progress_;  // the loading panel of several feeds
    std::vector<std::unique_ptr<SourceRefresh>> sources_;
    PictureBudget budget_;  // of several feeds
    QStringList addresses_;  // of the sources, in order
    int running_ = 0;
    bool feedFailed_ = false;
};

}  // namespace vs
