#include "display/scheduler.h"

#include "display/dual_mon_frm.h"
#include "display/main_frm.h"
#include "display/news_card.h"
#include "feed/limits.h"
#include "feed/refresh_feed.h"
#include "feed/saver_state.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/random.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vs {

namespace {


// VITRASOL_TRACE=1 prints when the refresh runs and when the first filled
// card and the first card of news (not the offline item) are painted, as
// wall-clock milliseconds, for the start-up benchmark.
bool Tracing()
{
    static const bool on = qEnvironmentVariableIntValue("VITRASOL_TRACE") == 1;
    return on;
}

void Trace(const char* what)
{
    std::fprintf(stderr, "vitrasol-trace %s %lld\n", what,
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stderr);
}

// Reports the next paint of a card, once.
class FirstPaintTrace final : public QObject {
public:
    FirstPaintTrace(QObject* parent, const char* mark) : QObject(parent), mark_(mark) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            Trace(mark_);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    const char* mark_;
};

}  // namespace

Scheduler::Scheduler(SaverState& state, MainFrm& main, const Clock& clock, Random& random,
                     Fetcher& fetcher)
    : state_(state),
      main_(main),
      clock_(clock),
      random_(random),
      refresh_(state, main, clock, random, fetcher)
{
    connect(&refresh_, &RefreshFeed::finished, this, &Scheduler::refreshEnded);
    connect(&refresh_, &RefreshFeed::pictureFiled, this, &Scheduler::showPictureOnCards);
    connect(&refresh_, &RefreshFeed::firstItemReady, this, &Scheduler::showFirstItem);
    connect(&refresh_, &RefreshFeed::offlineAmongNews, this, &Scheduler::showOfflineCard);
}

Scheduler::~Scheduler() = default;

void Scheduler::setSecondaryWindows(DualMonFrm* left, DualMonFrm* right)
{
    secondary_[0] = left;
    secondary_[1] = right;
}

QString Scheduler::promptText(const CardText& card)
{
    // The portal's feed addresses are "http://" + PortalHost + a path.
    const bool portal = card.site.isEmpty() || card.site == QUrl(QStringLiteral("http://") + PortalHost()).host();
    return QStringLiteral("več na ") + (portal ? PortalHost() : card.site) + QStringLiteral("   [pritisni presledek]");
}

void Scheduler::setDownloadWorkers(DownloadWorkers workers)
{
    refresh_.setWorkers(std::move(workers));
}

void Scheduler::stop()
{
    refresh_.cancel();
    tickFellDue_ = false;
}

void Scheduler::tick()
{
    random_.reseed(clock_.timeOfDay());
    const LocalSeconds now = clock_.now();
    if (refresh_.isRunning()) {
        if (state_.news.ShownItems() < 1) {
            tickFellDue_ = true;
            return;
        }
    } else if (double(MinutesBetween(state_.LastConnect, now)) > double(state_.settings.RefreshMinutes)) {
        if (Tracing())
            Trace("refresh-start");
        tickFellDue_ = false;
        lastAttempt_ = now;
        refresh_.start();
        return;
    } else if (retryDue(now)) {
        tickFellDue_ = false;
        lastAttempt_ = now;
        refresh_.retryFailed();
        return;
    }
    const double s = double(SecondsBetween(state_.LastChange, now));
    const double change = state_.settings.ChangeSeconds;
    if (s > change) {
        changeItem();
        return;
    }
    const float threshold = float(change - change / 3.0);
    if (s > double(threshold))
        showFooterPrompt();
}

// Besides the usual refresh, the feeds that could not be downloaded are
// tried again soon, backing off.
bool Scheduler::retryDue(LocalSeconds now) const
{
    return failedRefreshes_ > 0 && SecondsBetween(lastAttempt_, now) >= RetryDelaySeconds(failedRefreshes_);
}

// The tick that fell due meanwhile runs now, on the complete stores,
// instead of the screen staying empty for up to another interval.
void Scheduler::refreshEnded()
{
    if (Tracing())
        Trace("refresh-end");
    failedRefreshes_ = refresh_.someFeedFailed() ? failedRefreshes_ + 1 : 0;
    if (tickFellDue_ || tickAfterRefresh_) {
        tickFellDue_ = false;
        QTimer::singleShot(0, this, &Scheduler::tick);
    }
}

// The first card need not wait for the rest of the feed: it comes with the
// first item where no news are on show, else when the change is due.
void Scheduler::showFirstItem(bool replacesNoNews)
{
    tickFellDue_ = false;
    if (replacesNoNews)
        QTimer::singleShot(0, this, [this] { changeItem(); });
    else
        QTimer::singleShot(0, this, &Scheduler::tick);
}

// The user learns at once that the news on show are not current.
void Scheduler::showOfflineCard(int position)
{
    forcedPick_ = position;
    QTimer::singleShot(0, this, [this] {
        if (forcedPick_ > 0)
            changeItem();
    });
}

// Paging during a refresh shows items whose pictures are still on their way;
// each card showing the item gets its picture once it is filed.
void Scheduler::showPictureOnCards(const QString& key, const QImage& picture)
{
    main_.showFiledPicture(key, picture);
    for (int k = 0; k < 2; ++k) {
        if (state_.SecondaryActive[k] && secondary_[k])
            secondary_[k]->showFiledPicture(key, picture);
    }
}

void Scheduler::changeItem()
{
    const int segments = state_.news.ShownItems() + 1;
    changeMainCard(segments);
    for (int k = 0; k < 2; ++k) {
        if (state_.SecondaryActive[k] && secondary_[k])
            changeSecondaryCard(*secondary_[k], segments);
    }
}

void Scheduler::changeMainCard(int segments)
{
    state_.LastChange = clock_.now();
    const double r1 = random_.next();
    const double r2 = random_.next();
    main_.placeCard(r1, r2);
    pickItem(segments);
    main_.fillCard();
    if (Tracing() && !firstCardTraced_) {
        firstCardTraced_ = true;
        Trace("first-change");
        if (auto* card = main_.findChild<NewsCard*>())
            card->installEventFilter(new FirstPaintTrace(card, "first-card"));
    }
    if (Tracing() && !firstNewsTraced_ && refresh_.hasNews()) {
        firstNewsTraced_ = true;
        if (auto* card = main_.findChild<NewsCard*>())
            card->installEventFilter(new FirstPaintTrace(card, "first-news"));
    }
}

// The same steps in the window's twips; LastChange is set once per change.
void Scheduler::changeSecondaryCard(DualMonFrm& window, int segments)
{
    const double r1 = random_.next();
    const double r2 = random_.next();
    window.placeCard(r1, r2);
    pickItem(segments);
    window.fillCard(state_.news);
}

void Scheduler::pickItem(int segments)
{
    const double r3 = random_.next();
    NewsStore& news = state_.news;
    const int stored = segments - 1;
    news.CurrentIndex = stored < 1 ? 1.0f : float(1 + std::floor(r3 * stored));
    if (!news.Sources.isEmpty()) {
        // Several feeds: the next one in turn, and within it the random pick.
        QList<int> shown;
        for (const NewsStore::Source& source : news.Sources)
            shown << source.shown();
        const int k = NextSource(shown, lastSource_);
        if (k >= 0) {
            lastSource_ = k;
            news.CurrentIndex = float(news.Sources[k].first + 1 + std::floor(r3 * shown[k]));
        }
    }
    if (forcedPick_ > 0) {
        state_.news.CurrentIndex = float(forcedPick_);
        forcedPick_ = 0;
    }
}

void Scheduler::showFooterPrompt()
{
    main_.showFooterPrompt(promptText(main_.cardText()));
}

int NextSource(const QList<int>& shown, int last)
{
    const int n = int(shown.size());
    for (int step = 1; step <= n; ++step) {
        const int k = ((last < 0 ? -1 : last) + step) % n;
        if (shown[k] > 0)
            return k;
    }
    return -1;
}

qint64 RetryDelaySeconds(int failures)
{
    qint64 delay = limits::kRetryFirstSeconds;
    for (int i = 1; i < failures && delay < limits::kRetryMaxSeconds; ++i)
        delay *= 2;
    return qMin(delay, limits::kRetryMaxSeconds);
}

Scheduler* AttachScheduler(MainFrm& main, SaverState& state, const Platform& platform)
{
    auto* scheduler = new Scheduler(state, main, platform.clock, platform.random, platform.fetcher);
    scheduler->setParent(&main);
    // A feed brings up to a hundred pictures: fetched and decoded side by
    // side, the first card is up within a second instead of after a hundred
    // round trips one after another.
    if (platform.makeFetcher)
        scheduler->setDownloadWorkers({platform.makeFetcher, kDownloadWorkers});
    QObject::connect(&main, &MainFrm::engineTick, scheduler, &Scheduler::tick);
    // A refresh that the cache between runs answers ends well inside an
    // interval: the first card need not wait for the timer, at the start
    // nor after the refresh.
    scheduler->setTickAfterRefresh(true);
    QTimer::singleShot(0, scheduler, &Scheduler::tick);
    return scheduler;
}

}  // namespace vs
