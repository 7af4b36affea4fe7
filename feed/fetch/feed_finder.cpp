#include "feed/fetch/feed_finder.h"

#include "feed/fetch/download.h"
#include "feed/fetch/feed_address.h"
#include "feed/fetch/temp_registry.h"
#include "feed/read/announced_feeds.h"
#include "feed/read/feed_overview.h"
#include "platform/files.h"

#include <QFile>
#include <QMutexLocker>
#include <QUrl>

namespace vs {

namespace {

// One download, read into memory; the file is gone when this returns.
struct Answer {
    FetchResult result;
    QByteArray bytes;
    bool stored() const { return result.outcome == FetchOutcome::Stored; }
    bool noServer() const { return result.outcome == FetchOutcome::Failed && result.httpStatus == 0; }
};

Answer get(Fetcher& fetcher, const QString& address, const QString& file, const FetchValidators& send = {})
{
    Answer answer;
    if (CancelRequested())
        return answer;
    const ScopedTempFile held(file);
    answer.result = fetcher.fetch(address, held.path(), send);
    if (answer.stored() && !ReadWholeFile(held.path(), answer.bytes)) {
        answer.result.outcome = FetchOutcome::Failed;
        answer.bytes.clear();
    }
    return answer;
}

FeedProblem problemOf(const FetchResult& failed)
{
    if (failed.httpStatus == 0)
        return FeedProblem::NoConnection;
    if (failed.tooLarge)
        return FeedProblem::NotAFeed;  // more than the saver reads of any feed
    if (failed.httpStatus >= 300)
        return FeedProblem::NotFound;  // 4xx, 5xx, or redirects past the bound
    return FeedProblem::NoConnection;  // answered, then broke off or stalled
}

// Read as the saver would keep it, from where it came, and cut short with the job.
FeedOverview overviewOf(const Answer& answer, const QString& address)
{
    const QUrl from(answer.result.finalAddress.isEmpty() ? address : answer.result.finalAddress);
    return OverviewOf(answer.bytes, answer.result.contentType, &CancelRequested, from);
}

FoundFeed foundAt(const QString& address, Answer&& answer, const FeedOverview& overview = {})
{
    return {FeedProblem::None, address, std::move(answer.bytes), std::move(answer.result), overview};
}

FoundFeed failed(FeedProblem problem, const FetchResult& answer = {}) { return {problem, {}, {}, answer, {}}; }

// The first address that gives a feed; else `none`.
FoundFeed firstFeedOf(Fetcher& fetcher, const QList<QUrl>& addresses, const QString& file, FoundFeed none)
{
    for (const QUrl& url : addresses) {
        const QString address = url.toString(QUrl::FullyEncoded);
        Answer answer = get(fetcher, address, file);
        if (const FeedOverview overview = answer.stored() ? overviewOf(answer, address) : FeedOverview(); overview.isFeed)
            return foundAt(address, std::move(answer), overview);
        if (CancelRequested())
            break;
    }
    return none;
}

// The page's own feeds, else a feed at one of the usual places.
FoundFeed feedOfPage(Fetcher& fetcher, Answer&& page, const QString& pageAddress, const QString& file)
{
    const QUrl address(page.result.finalAddress.isEmpty() ? pageAddress : page.result.finalAddress);
    const QList<QUrl> announced = AnnouncedFeeds(page.bytes, page.result.contentType, address, &CancelRequested);
    page.bytes.clear();
    if (!announced.isEmpty())
        return firstFeedOf(fetcher, announced, file, failed(FeedProblem::NotAFeed));
    return firstFeedOf(fetcher, CommonFeedPlaces(address), file, failed(FeedProblem::NoFeedOnPage));
}

// A web page and not a feed served as one. Only the start of what came is
// read unless it looks like a page, so a feed costs no second reading here.
bool isPageOfSite(const QString& file, const QByteArray& contentType, QByteArray& page)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || !IsHtmlPage(in.read(1024), contentType))
        return false;
    in.close();
    return ReadWholeFile(file, page) && !OverviewOf(page, contentType, &CancelRequested).isFeed;
}

}  // namespace

FoundFeed FindFeed(Fetcher& fetcher, const QString& typed, const QString& file, const FetchValidators& sendIfAny)
{
    const AddressForms forms = FeedAddressForms(typed);
    if (forms.isEmpty())
        return failed(FeedProblem::NotWebAddress);
    QString address = forms.first;
    Answer answer = get(fetcher, address, file, sendIfAny);
    if (answer.noServer() && !forms.fallback.isEmpty() && !CancelRequested()) {
        address = forms.fallback;
        answer = get(fetcher, address, file, sendIfAny);
    }
    if (answer.result.outcome == FetchOutcome::NotModified)
        return foundAt(address, std::move(answer));
    if (!answer.stored())
        return failed(problemOf(answer.result), answer.result);
    if (const FeedOverview overview = overviewOf(answer, address); overview.isFeed)
        return foundAt(address, std::move(answer), overview);
    if (!IsHtmlPage(answer.bytes, answer.result.contentType))
        return failed(FeedProblem::NotAFeed, answer.result);
    return feedOfPage(fetcher, std::move(answer), address, file);
}

FeedFindingFetcher::FeedFindingFetcher(Fetcher& inner, QString siteAddress)
    : inner_(inner), site_(std::move(siteAddress))
{
}

bool FeedFindingFetcher::downloadToFile(const QString& address, const QString& file)
{
    return fetch(address, file, {}).outcome == FetchOutcome::Stored;
}

FetchResult FeedFindingFetcher::fetch(const QString& address, const QString& file, const FetchValidators& sendIfAny)
{
    if (address != site_)
        return inner_.fetch(address, file, sendIfAny);
    return fetchSite(file, sendIfAny);
}

QString FeedFindingFetcher::foundAddress() const
{
    const QMutexLocker lock(&mutex_);
    return found_;
}

FetchResult FeedFindingFetcher::fetchSite(const QString& file, const FetchValidators& sendIfAny)
{
    if (const QString known = foundAddress(); !known.isEmpty()) {
        FetchResult result = inner_.fetch(known, file, sendIfAny);
        if (result.finalAddress.isEmpty())
            result.finalAddress = known;
        // Gone from where it was: the next refresh asks the site again.
        if (result.outcome == FetchOutcome::Failed && result.httpStatus >= 400)
            remember({});
        return result;
    }
    const AddressForms forms = FeedAddressForms(site_);
    if (forms.isEmpty())
        return inner_.fetch(site_, file, sendIfAny);  // fails as any such address does
    QString address = forms.first;
    FetchResult result = inner_.fetch(address, file, sendIfAny);
    if (result.outcome == FetchOutcome::Failed && result.httpStatus == 0 && !forms.fallback.isEmpty()
        && !CancelRequested()) {
        address = forms.fallback;
        result = inner_.fetch(address, file, sendIfAny);
    }
    if (result.outcome != FetchOutcome::Stored)
        return result;
    QByteArray page;
    if (!isPageOfSite(file, result.contentType, page)) {
        // The feed itself, or whatever the reader makes of it, as before.
        if (address != site_.trimmed())
            remember(address);
        return result;
    }
    DeleteFile(file);
    FoundFeed feed = feedOfPage(inner_, {result, std::move(page)}, address, file);
    if (!feed.found()) {
        FetchResult none;
        none.httpStatus = feed.answer.httpStatus;
        return none;
    }
    remember(feed.address);
    if (feed.answer.finalAddress.isEmpty())
        feed.answer.finalAddress = feed.address;
    // Where the caller reads the feed, as if it had been downloaded there;
    // created as the fetcher creates its files: new, never through a link.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    if (out.write(feed.bytes) != feed.bytes.size() || !out.flush()) {
        out.remove();
        return {};
    }
    return feed.answer;
}

void FeedFindingFetcher::remember(const QString& address)
{
    const QMutexLocker lock(&mutex_);
    found_ = address;
}

}  // namespace vs
