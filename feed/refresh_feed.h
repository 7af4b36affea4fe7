#pragma once

#include "feed/fetch/disk_cache.h"
#include "feed/fetch/download_jobs.h"
#include "feed/limits.h"
#include "feed/fetch/picture_cache.h"
#include "feed/read/feed_items.h"
#include "platform/fetcher.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QHash>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vs {

class Clock;
class Random;
class RefreshView;
struct SaverState;

// The feed refresh cycle: downloads the chosen channel's feed and, when its
// text changed, refills Items and Pictures item by item behind the loading
// panel; a failed download leaves the offline item alone in the stores.
//
// A state machine on the window's thread: the downloads run on workers and
// their completions drive it. The feed's text is read on a worker of its
// own, which hands over finished items in feed order; the window's thread
// only files them, in passes that run as events of their own, so keys and
// paints are answered all through a refresh whatever the feed holds.
//
// What one refresh may take: its time, its downloads, and the memory of the
// pictures it holds. The saver uses the defaults; tests scale them down.
struct RefreshLimits {
    qint64 deadlineMs = limits::kRefreshDeadlineMs;
    int maxPictureDownloads = limits::kMaxPictureDownloadsPerRefresh;
    int maxPicturesHeld = limits::kMaxPicturesHeld;
    qint64 maxPictureBytes = limits::kMaxPictureBytes;
    DiskCacheLimits cache;
};

// A refresh costs what changed: the feed is asked for with the validators of
// the last one taken in (a 304 is the unchanged feed), and decoded pictures
// are kept by address across refreshes with their own validators. When an
// item is taken in again its picture is asked about (or not at all while its
// Cache-Control says it is fresh): a 304 keeps it, a new one replaces it.
// The stores come out as if every picture had been fetched again.
//
// Between runs the same, through the user's cache (SaverState::CacheDir):
// a start asks for the feed with the validators the last run kept and
// takes the kept feed in on a 304; a picture not held in memory is looked
// for there, used as it is while fresh and asked about when stale. What
// arrives or is asked about again is written back. The cache is read and
// written on workers, and a refresh never waits for a write.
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
    bool isKeeping() const { return keeping_ > 0; }
    // Cuts every download short and drops the rest of the cycle; the files
    // it made are gone once the workers have let go of them.
    void cancel();

signals:
    // The cycle ended: offline, unchanged feed, or the feed taken in.
    void finished();
    // A picture went into Pictures under the item title key; a card that
    // shows that item can show it now.
    void pictureFiled(const QString& key, const QImage& picture);

private:
    // Reading: the feed's text is read; TakingIn: its items are filed.
    enum class Step { Idle, FetchingFeed, Reading, TakingIn };
    // An item stored whose picture is on its way or waits for its turn to be filed.
    struct PendingPicture {
        int item = 0;   // its segment, for the progress
        QString title;  // the trimmed title of the item's own record
        bool arrived = false;
        QImage picture;
    };
    // One download of an address, for every item that shows its picture.
    struct PictureRequest {
        std::vector<PendingPicture*> waiting;
        KeptPicture kept;  // what the last refresh kept of it: asked about, and shown if the answer fails
        int position = 0;  // the item that asked first
    };
    // What a picture's job brought: the answer, and what the cache held.
    struct PictureAnswer {
        FetchResult result;
        QImage picture;     // downloaded, or the cache's when it was current
        bool cached = false;  // the picture is the cache's
        bool asked = true;    // false: it was fresh, and nobody was asked
        FetchValidators cachedValidators;
        qint64 cachedFreshUntil = 0;
    };

    DownloadJobs& jobs();
    DownloadJobs& keeper();
    DiskCache* diskCache();
    void askKeptFeed();
    void keptFeedRead(quint64 ask, std::shared_ptr<std::optional<DiskEntry>> kept);
    void fetchFeed(const FetchValidators& send, std::shared_ptr<std::optional<DiskEntry>> kept);
    void feedArrived(const FetchResult& result, const QByteArray& bytes, const std::optional<DiskEntry>& kept);
    void keepFeed(const FetchResult& result, const QByteArray& bytes);
    void keepPicture(const QString& address, const KeptPicture& kept, const CacheRule& rule);
    void keepInCache(std::function<void(DiskCache&)> work);
    QUrl feedSource(const FetchResult& result) const;
    void storeOfflineItem();
    void read(const QByteArray& bytes, const QByteArray& contentType, const QString& feedText);
    void takeIn(const QString& feedText, int total);
    void itemsRead(std::vector<PreparedItem>& items);
    void readingEnded();
    void schedulePass();
    void runPass();
    bool passAllowed() const;
    void storeItem();
    std::optional<QImage> findPicture(PendingPicture* pending, const QString& address);
    void requestPicture(PendingPicture* pending, const QString& address, KeptPicture kept);
    void pictureArrived(const QString& address, const PictureAnswer& answer);
    qint64 freshUntil(const CacheRule& rule) const;
    QString pictureKey(const QString& address) const;
    void deadlinePassed();
    void fileFront();
    void fileReadyPictures();
    void showProgress();
    void fileArrivedPictures();
    void finish();

    SaverState& state_;
    RefreshView& view_;
    const Clock& clock_;
    Random& random_;
    Fetcher& fetcher_;
    DownloadWorkers workers_;
    std::unique_ptr<DownloadJobs> jobs_;
    std::unique_ptr<Fetcher> noFetcher_;  // the reader's worker downloads nothing
    std::unique_ptr<DownloadJobs> reader_;
    // Shared with its jobs, so that a worker left behind at the end still has it.
    std::shared_ptr<DiskCache> disk_;
    std::unique_ptr<DownloadJobs> keeper_;  // the cache's writes, its cleaning, the kept feed's read
    int keeping_ = 0;                       // writes handed to the keeper and not yet done
    quint64 feedAsk_ = 0;                   // the kept feed's read or its wait, whichever is first
    QTimer cacheWait_;
    bool onlyWhatChanged_ = true;
    FetchValidators validators_;  // of the last feed taken in
    QUrl feedAddress_;            // where the last feed read came from
    PictureCache cache_;           // empty while fetching everything again
    RefreshLimits limits_;
    // The last take-in left pictures for later (deadline, download limit):
    // the next refresh takes the feed in again, changed or not.
    bool incomplete_ = false;

    Step step_ = Step::Idle;
    std::deque<PreparedItem> ready_;  // read, in feed order, waiting for their pass
    bool readingEnded_ = false;
    int total_ = 0;
    int nextItem_ = 2;       // the segment of the next pass
    int progressShown_ = 1;  // the last segment the progress fill showed
    std::deque<std::unique_ptr<PendingPicture>> pending_;  // in item order
    QHash<QString, PictureRequest> inFlight_;  // by trimmed address
    qreal pictureRatio_ = 1.0;
    int maxPicturesHeld_ = 0;  // this refresh's budget, in pictures
    int picturesHeld_ = 0;     // with a picture, or one on its way
    int downloads_ = 0;        // new pictures asked for
    bool pastDeadline_ = false;
    QTimer passTimer_;
    QTimer deadline_;
};

}  // namespace vs
