/*
 * Refreshes the chosen feed and any further ones into the shared news store, with one
 * SourceRefresh per address over a common job runner, fetcher pool and cache keeper. A start
 * builds what is missing, counts the sources it starts in running_, and the last one to end trims
 * the cache and emits finished(). With several feeds they also share a picture budget, Progress
 * merges their loading panels into one, and the offline item is kept here as an extra source
 * behind theirs.
 */
#include "feed/refresh_feed.h"

#include "feed/fetch/feed_finder.h"
#include "feed/fetch/picture_loader.h"
#include "feed/read/present_text.h"
#include "feed/read/text_scan.h"
#include "feed/saver_state.h"
#include "platform/clock.h"
#include "platform/job_runner.h"

#include <QHash>

#include <algorithm>

namespace vs {

// The loading panel while several feeds come in at once: shown while any is
// taken in, its fill the mean of theirs, the label the chosen feed's.
class RefreshFeed::Progress {
public:
    explicit Progress(RefreshView& view) : view_(view) {}

    // What one feed's take-in does to the panel.
    class Part final : public RefreshView {
    public:
        Part(Progress& all, int source) : all_(all), source_(source) {}
        void showLoadingPanel() override { all_.show(source_); }
        void hideLoadingPanel() override { all_.hide(source_); }
        double trackWidth() const override { return all_.view_.trackWidth(); }
        void setFillWidth(float pixels) override { all_.fill(source_, pixels); }
        void setFeedLabel(const QString& text) override { all_.label(source_, text); }
        QImage offlinePicture() const override { return all_.view_.offlinePicture(); }
        qreal pictureDevicePixelRatio() const override { return all_.view_.pictureDevicePixelRatio(); }

    private:
        Progress& all_;
        int source_;
    };

    Part& part(int source)
    {
        // Parts are made up to the index asked for and kept for later runs. Each has its own
        // allocation, so a reference handed to a source stays valid when the vector grows.
        while (int(parts_.size()) <= source)
            parts_.push_back(std::make_unique<Part>(*this, int(parts_.size())));
        return *parts_[size_t(source)];
    }

private:
    void show(int source)
    {
        // Entering the feed with its present fill, or 0, makes it count in the mean at once: with
        // one feed at 80 and a second just shown, the next fill of 80 from the first draws 40.
        fills_.insert(source, fills_.value(source, 0.0f));
        view_.showLoadingPanel();
    }
    void hide(int source)
    {
        fills_.remove(source);
        if (fills_.isEmpty())
            view_.hideLoadingPanel();
    }
    void fill(int source, float pixels)
    {
        // Inserting before dividing keeps the count at 1 or more.
        fills_.insert(source, pixels);
        float sum = 0;
        for (const float f : fills_)
            sum += f;
        view_.setFillWidth(sum / float(fills_.size()));
    }
    void label(int source, const QString& text)
    {
        if (source == 0)
            view_.setFeedLabel(text);
    }

    RefreshView& view_;
    std::vector<std::unique_ptr<Part>> parts_;
    QHash<int, float> fills_;  // of the feeds being taken in
};

RefreshFeed::RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                         Fetcher& fetcher, QObject* parent)
    : QObject(parent),
      state_(state),
      view_(view),
      clock_(clock),
      random_(random),
      fetcher_(fetcher),
      keeper_(clock),
      progress_(std::make_unique<Progress>(view))
{
}

// The runner goes first: no job of its may outlive what it reports to.
RefreshFeed::~RefreshFeed()
{
    downloads_.reset();
    sources_.clear();
}

void RefreshFeed::setWorkers(DownloadWorkers workers)
{
    workers_ = std::move(workers);
    // Without a runner the next start builds runner and fetcher pool anew from these workers;
    // during a run both stay as they are.
    if (!isRunning())
        downloads_.reset();
}

void RefreshFeed::setFetchOnlyWhatChanged(bool on)
{
    onlyWhatChanged_ = on;
    for (auto& source : sources_)
        source->setFetchOnlyWhatChanged(on);
}

void RefreshFeed::setLimits(const RefreshLimits& limits) { limits_ = limits; }

void RefreshFeed::makeRunners()
{
    if (downloads_)
        return;
    fetchers_ = std::make_shared<FetcherPool>(fetcher_, workers_);
    downloads_ = std::make_unique<JobRunner>(workers_.workerCount());
}

// The chosen feed first, then the further ones; the list is the settings',
// which a run reads once.
void RefreshFeed::makeSources()
{
    QStringList addresses{state_.settings.FeedUrl};
    addresses += state_.settings.ExtraFeedUrls;
    // An unchanged list, order included, keeps the sources and what they know of their last run,
    // which retryFailed depends on.
    if (addresses == addresses_ && !sources_.empty())
        return;
    addresses_ = addresses;
    sources_.clear();
    NewsStore& news = state_.news;
    news.Sources.clear();
    const bool several = addresses.size() > 1;
    // Entry k of news.Sources belongs to sources_[k], so the store is emptied and sized to the new
    // list before any source is made. A single feed has no entries there.
    if (several) {
        news.EmptyItems();
        news.EmptyPictures();
        news.Sources.resize(addresses.size());
        const QSize decoded = (QSizeF(kShownPictureSize) * view_.pictureDevicePixelRatio()).toSize();
        budget_.reset(limits_.picturesHeld(decoded), int(addresses.size()));
    }
    for (int k = 0; k < addresses.size(); ++k) {
        // The chosen feed's fetcher is the caller's; a further feed, which
        // may be given as a site's address too, gets one that finds its feed.
        std::shared_ptr<Fetcher> fetcher;
        if (k == 0) {
            // The deleter does nothing: the fetcher stays the caller's and must outlive the
            // sources.
            fetcher = std::shared_ptr<Fetcher>(&fetcher_, [](Fetcher*) {});
        } else {
            std::shared_ptr<Fetcher> inner = workers_.make ? std::shared_ptr<Fetcher>(workers_.make())
                                                           : std::shared_ptr<Fetcher>(&fetcher_, [](Fetcher*) {});
            auto finder = std::make_shared<FeedFindingFetcher>(*inner, addresses[k]);
            // This deleter frees nothing itself, but its captures keep the finder and the fetcher
            // beneath it alive as long as the source holds the pointer.
            fetcher = std::shared_ptr<Fetcher>(finder.get(), [finder, inner](Fetcher*) {});
        }
        RefreshView& view = several ? static_cast<RefreshView&>(progress_->part(k)) : view_;
        auto source = std::make_unique<SourceRefresh>(k, addresses[k], state_, view, clock_, random_,
                                                      std::move(fetcher), keeper_, this);
        source->setOwnsOffline(!several);
        if (several)
            source->setBudget(&budget_);
        source->setFetchOnlyWhatChanged(onlyWhatChanged_);
        connect(source.get(), &SourceRefresh::finished, this, &RefreshFeed::sourceEnded);
        connect(source.get(), &SourceRefresh::pictureFiled, this, &RefreshFeed::pictureFiled);
        connect(source.get(), &SourceRefresh::offlineAmongNews, this, &RefreshFeed::offlineAmongNews);
        connect(source.get(), &SourceRefresh::firstItemReady, this, [this, k](bool replacesNoNews) {
            // With several feeds, news replace no news only where no other feed had any.
            for (int other = 0; other < int(sources_.size()); ++other)
                replacesNoNews = replacesNoNews && (other == k || !sources_[size_t(other)]->hasNews());
            // The offline item goes before the signal, so receivers find the store without it.
            dropOfflineSource();
            emit firstItemReady(replacesNoNews);
        });
        sources_.push_back(std::move(source));
    }
}

void RefreshFeed::start()
{
    if (isRunning())
        return;
    state_.LastConnect = clock_.now();
    startSources(false);
}

void RefreshFeed::retryFailed()
{
    if (isRunning())
        return;
    // Also taken before the first run, when there are no sources yet. With several feeds a retry
    // leaves LastConnect as it was.
    if (sources_.size() < 2) {
        start();
        return;
    }
    startSources(true);
}

void RefreshFeed::startSources(bool onlyFailed)
{
    makeRunners();
    makeSources();
    keeper_.use(onlyWhatChanged_ && !state_.CacheDir.isEmpty() ? state_.CacheDir : QString(), limits_.cache);
    // The share depends on the number of sources, so makeSources has to come first.
    const RefreshLimits share = limits_.shareOf(int(sources_.size()));
    budget_.refreshStarts();
    std::vector<SourceRefresh*> starting;
    for (auto& source : sources_) {
        if (onlyFailed && !source->feedFailed())
            budget_.end(source->index());  // not coming in: what it holds stays, unused room is free
        else
            starting.push_back(source.get());
    }
    // The full count is set before the first source starts; otherwise one ending within its own
    // start() could bring running_ to 0 and finish the refresh while others still wait.
    running_ = int(starting.size());
    for (SourceRefresh* source : starting) {
        source->setLimits(share);
        source->start({downloads_.get(), fetchers_});
    }
}

// True for a single failure among several, whereas feedFailed_ needs all of them to have failed.
bool RefreshFeed::someFeedFailed() const
{
    return std::ranges::any_of(sources_, [](const auto& source) { return source->feedFailed(); });
}

void RefreshFeed::cancel()
{
    if (downloads_)
        downloads_->cancelAll();
    for (auto& source : sources_)
        source->cancel();
    // At 0, sourceEnded ignores a source that still reports its end, so a cancelled refresh emits
    // no finished().
    running_ = 0;
}

bool RefreshFeed::hasNews() const
{
    return std::ranges::any_of(sources_, [](const auto& source) { return source->hasNews(); });
}

void RefreshFeed::sourceEnded()
{
    if (running_ == 0 || --running_ > 0)
        return;
    feedFailed_ = true;
    for (const auto& source : sources_)
        feedFailed_ = feedFailed_ && source->feedFailed();
    if (sources_.size() > 1) {
        if (feedFailed_)
            storeOfflineSource();
        else
            dropOfflineSource();
    }
    // After this refresh's writes: the cache within its limits again.
    keeper_.trim();
    emit finished();
}

// Several feeds, none of them downloaded: the offline item as a source of
// its own after theirs, once.
void RefreshFeed::storeOfflineSource()
{
    NewsStore& news = state_.news;
    if (!news.Sources.isEmpty() && news.Sources.back().offline)
        return;
    NewsStore::Source offline;
    // The offline source starts behind all present items, leaving the positions of the feeds' own
    // items unchanged.
    offline.first = int(news.Items.size());
    offline.offline = true;
    news.Sources.push_back(offline);
    const int k = int(news.Sources.size()) - 1;
    // The store's shared Record serves as working space here, so what it held before is
    // overwritten.
    StoreOfflineRecord(news.Record, clock_.localNow());
    PreparedItem item;
    item.packed = PackRecord(news.Record);
    item.card = CardTextOf(news.Record);
    item.card.site = QUrl(state_.settings.FeedUrl.trimmed()).host();
    news.StoreFor(k, std::move(item));
    news.AddPictureFor(k, TrimSpaces(news.Record.Title()), view_.offlinePicture());
    news.EndTakeIn(k);
    view_.hideLoadingPanel();
    // Where news are on show it tells that they are not current, at once.
    if (hasNews())
        emit offlineAmongNews(int(news.Items.size()));
}

void RefreshFeed::dropOfflineSource()
{
    NewsStore& news = state_.news;
    if (news.Sources.isEmpty() || !news.Sources.back().offline)
        return;
    const int k = int(news.Sources.size()) - 1;
    // The source's content is cleared while its entry still exists, since k refers to that entry;
    // only then is the entry removed.
    news.BeginTakeIn(k, {}, 0);
    news.Sources.removeLast();
}

}  // namespace vs
