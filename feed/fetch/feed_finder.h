#pragma once

#include "feed/read/feed_overview.h"
#include "platform/fetcher.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

namespace vs {

// Why no feed came of an address.
enum class FeedProblem {
    None,           // found
    NotWebAddress,  // nothing http(s) to fetch (FeedAddressForms gave nothing)
    NoConnection,   // no server answered, or its answer broke off
    NotFound,       // the server answered 4xx or 5xx, or redirected past the bound
    NotAFeed,       // it answered with something that is neither a feed nor a page
    NoFeedOnPage,   // a page that announces no feed, and none at the usual places
};

struct FoundFeed {
    FeedProblem problem = FeedProblem::NotWebAddress;
    // The address that gives the feed itself: the typed one in its full
    // form, or the one the site's page led to.
    QString address;
    QByteArray bytes;  // empty for NotModified
    // The feed's own answer (Stored, or NotModified for the validators sent
    // to it), its Content-Type and finalAddress among it.
    FetchResult answer;
    // What the feed holds, as the finding read it (empty for NotModified):
    // no caller needs to read the bytes again for it.
    FeedOverview overview;
    bool found() const { return problem == FeedProblem::None; }
};

// The feed an address leads to, as a user gives it (FeedAddressForms): the
// address itself when it gives a feed; when it gives an HTML page, the first
// feed the page announces that reads as one (AnnouncedFeeds), or when it
// announces none, the first of CommonFeedPlaces that does. Blocking: for a
// worker. Every download is one of `fetcher`'s, under its bounds, into
// `file` (a name nothing holds) and deleted before the next; none stays.
// `sendIfAny` goes with the first request only. A cancelled job
// (CancelRequested) ends at its next download, and inside the reading of a
// page or a feed.
FoundFeed FindFeed(Fetcher& fetcher, const QString& typed, const QString& file, const FetchValidators& sendIfAny = {});

// The saver's feed fetcher: a download of `siteAddress`, in any form a user
// may write it (FeedAddressForms), that gives a web page gives the feed the
// page leads to instead (as FindFeed finds it), and that feed's address is
// remembered for the rest of the run, so a later refresh costs the one
// request of the feed. Any other answer (a feed costs the one request it
// always did) and every other download pass through unchanged. The result's
// finalAddress is where the feed came from, for its relative links.
class FeedFindingFetcher final : public Fetcher {
public:
    FeedFindingFetcher(Fetcher& inner, QString siteAddress);

    bool downloadToFile(const QString& address, const QString& file) override;
    FetchResult fetch(const QString& address, const QString& file, const FetchValidators& sendIfAny) override;

    // The feed the site's address led to; empty until one was found.
    QString foundAddress() const;

private:
    FetchResult fetchSite(const QString& file, const FetchValidators& sendIfAny);
    void remember(const QString& address);

    Fetcher& inner_;
    const QString site_;
    mutable QMutex mutex_;  // one feed at a time, but not always on the same worker
    QString found_;
};

}  // namespace vs
