#pragma once

#include "feed/fetch/picture_cache.h"
#include "feed/fetch/picture_fetch.h"
#include "feed/picture_budget.h"
#include "feed/refresh_limits.h"
#include "platform/job_runner.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vs {

class CacheKeeper;
class Clock;
class FetcherPool;
class Random;

// The item pictures of a take-in, on the window's thread: which are known at
// once (held from the last refresh and fresh, or none to fetch), which are
// asked for (one job per address, FetchPicture, whatever number of items
// show it), within the refresh's budget of pictures held and downloads, and
// what each answer leaves kept for the next refresh and the next run.
//
// Kept pictures are held by address across refreshes with their own
// validators: a kept one is asked about (or not at all while its
// Cache-Control says it is fresh), a 304 keeps it, a new one replaces it.
class PictureRequests {
public:
    // Gets an item's picture once it is known: null for none.
    using Arrived = std::function<void(const QImage& picture)>;

    PictureRequests(const Clock& clock, Random& random, CacheKeeper& keeper);
    ~PictureRequests();

    // Where the jobs run (in the group of the feed they belong to), and the
    // temporary folder their files go to.
    void setJobs(JobRunner* jobs, const JobRunner::Group& group, std::shared_ptr<FetcherPool> fetchers,
                 const QString& tempDir);
    // Off: nothing is kept from one refresh to the next.
    void setKeepBetweenRefreshes(bool on);

    // The pictures held at once, shared with the other feeds of the refresh,
    // this one's part `feed` of it. Without one, the refresh's limits alone.
    void setBudget(PictureBudget* budget, int feed);
    // A take-in begins, of `items` items, their pictures decoded at the
    // frame's size times `ratio`. Without the network, only what the cache
    // between runs keeps is shown, fresh or not; the others are left for later.
    void begin(const RefreshLimits& limits, qreal ratio, bool network = true, int items = 0);
    // The picture of the item at `segment`: known at once, or nothing, and
    // `arrived` gets it (unless the take-in is cut short first); `answered`
    // runs once after each answer's arrivals.
    std::optional<QImage> find(const QString& address, int segment, Arrived arrived);
    void setAnswered(std::function<void()> answered) { answered_ = std::move(answered); }
    // The deadline passed: no more downloads; those on their way end with
    // what was kept of them, or without a picture.
    void deadlinePassed();
    // Only the addresses of the feed taken in stay kept, so memory is bounded by it.
    void end();
    // The feed's refresh ended, with or without a take-in: what it left of
    // the shared budget is the other feeds'.
    void refreshEnded();
    // Drops every request; nothing more arrives.
    void cancel();
    // Some items got no picture for want of time or downloads: the next
    // refresh should take the feed in again for them.
    bool leftForLater() const { return leftForLater_; }
    bool waiting() const { return !inFlight_.isEmpty(); }

private:
    struct Request {
        std::vector<Arrived> waiting;
        KeptPicture kept;  // what the last refresh kept of it: asked about, and shown if the answer fails
        int position = 0;  // the item that asked first
    };

    void request(const QString& address, int segment, Arrived arrived, KeptPicture kept);
    void answer(const QString& address, const PictureAnswer& answer);
    qint64 freshUntil(const CacheRule& rule) const;
    QString diskKey(const QString& address) const;

    const Clock& clock_;
    Random& random_;
    CacheKeeper& keeper_;
    JobRunner* jobs_ = nullptr;
    JobRunner::Group group_;
    std::shared_ptr<FetcherPool> fetchers_;
    QString tempDir_;
    bool keepBetweenRefreshes_ = true;
    std::function<void()> answered_;

    PictureCache cache_;  // empty while fetching everything again
    RefreshLimits limits_;
    QHash<QString, Request> inFlight_;  // by trimmed address
    qreal ratio_ = 1.0;
    PictureBudget ownBudget_;  // with no other feed
    PictureBudget* budget_ = &ownBudget_;
    int feed_ = 0;  // this one's part of the budget
    int downloads_ = 0;  // new pictures asked for
    bool pastDeadline_ = false;
    bool leftForLater_ = false;
    bool network_ = true;
};

}  // namespace vs
