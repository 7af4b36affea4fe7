#pragma once

#include "feed/download_jobs.h"
#include "platform/fetcher.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QHash>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <memory>

namespace vs {

class Clock;
class Random;
class RefreshView;
class Segments;
struct SaverState;

// The feed refresh cycle: downloads the chosen channel's feed and, when its
// text changed, refills Items and Pictures item by item behind the loading
// panel; a failed download leaves the offline item alone in the stores.
//
// A state machine on the window's thread: the downloads run on workers and
// their completions drive it, and the items' passes run as events of their
// own, so keys and paints are answered all through a refresh.
//
// A refresh costs what changed: the feed is asked for with the validators of
// the last one taken in (a 304 is the unchanged feed), and decoded pictures
// are kept by address across refreshes, so only new addresses are fetched.
// The stores come out as if every picture had been fetched again.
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

    // Starts a cycle; does nothing while one runs.
    void start();
    bool isRunning() const { return step_ != Step::Idle; }
    // Cuts every download short and drops the rest of the cycle; the files
    // it made are gone once the workers have let go of them.
    void cancel();

signals:
    // The cycle ended: offline, unchanged feed, or the feed taken in.
    void finished();

private:
    // Items beyond this many are left out: far above any real feed, and
    // enough to keep the stores of any feed within the size cap small.
    static constexpr int kMaxItems = 10000;

    enum class Step { Idle, FetchingFeed, TakingIn };
    // An item stored whose picture is on its way or waits for its turn to be filed.
    struct PendingPicture {
        QString title;  // the trimmed title of the item's own record
        bool arrived = false;
        QImage picture;
    };

    DownloadJobs& jobs();
    void feedArrived(const FetchResult& result, const QByteArray& bytes);
    void storeOfflineItem();
    void takeIn(const QString& feedText);
    void schedulePass();
    void runPass();
    bool passAllowed() const;
    void storeItem();
    void requestPicture(PendingPicture* pending, const QString& address);
    void fileFront();
    void fileArrivedPictures();
    void finish();

    SaverState& state_;
    RefreshView& view_;
    const Clock& clock_;
    Random& random_;
    Fetcher& fetcher_;
    DownloadWorkers workers_;
    std::unique_ptr<DownloadJobs> jobs_;
    bool onlyWhatChanged_ = true;
    FetchValidators validators_;  // of the last feed taken in
    QHash<QString, QImage> pictureCache_;  // decoded, by trimmed address
    QHash<QString, QImage> cacheInUse_;  // what this cycle's feed holds

    Step step_ = Step::Idle;
    std::unique_ptr<Segments> segments_;
    QUrl feedBase_;  // what the feed's relative addresses resolve against
    int total_ = 0;
    int nextItem_ = 2;  // the segment of the next pass
    std::deque<std::unique_ptr<PendingPicture>> pending_;  // in item order
    QTimer passTimer_;
};

}  // namespace vs
