#pragma once

#include "feed/read/news_record.h"
#include "feed/refresh_feed.h"
#include "platform/clock.h"

#include <QObject>
#include <memory>

namespace vs {

class Clock;
class DualMonFrm;
class Fetcher;
class MainFrm;
class Random;
struct Platform;
struct SaverState;

// The engine of the running saver. Each tick of the main window's engine timer
// either runs the feed refresh, changes the item on every card in use,
// blinks the footer prompt before a change, or does nothing, judged from
// LastConnect and LastChange against the two intervals.
class Scheduler : public QObject {
    Q_OBJECT
public:
    Scheduler(SaverState& state, MainFrm& main, const Clock& clock, Random& random,
              Fetcher& fetcher);
    ~Scheduler() override;

    // The secondary windows, left (0) and right (1); either may be null. A
    // card changes only while its SecondaryActive flag is set as well.
    void setSecondaryWindows(DualMonFrm* left, DualMonFrm* right);

    // Where the refresh's downloads run (by default one after another on
    // the platform's fetcher).
    void setDownloadWorkers(DownloadWorkers workers);

    // One engine tick. While a refresh runs, the cards change among the
    // items ready so far (a feed taken in shows as its items become whole);
    // with none ready a tick does nothing, and when ticks fell due
    // meanwhile, one follows as soon as the refresh has ended. After a
    // failed download the next refresh comes sooner (RetryDelaySeconds).
    void tick();
    // On: a tick follows the end of every refresh, whether or not one fell
    // due meanwhile, so the change it makes due comes without waiting for
    // the timer. Off (by default): only a tick that fell due meanwhile does.
    void setTickAfterRefresh(bool on) { tickAfterRefresh_ = on; }
    bool refreshing() const { return refresh_.isRunning(); }
    // Cuts a running refresh short, for the end of the program.
    void stop();

    // The footer prompt of a card, "več na <host>   [pritisni presledek]":
    // the host of the feed its item came from; the portal's own, as the
    // design writes it, for the portal's channels and an item of no feed.
    static QString promptText(const CardText& card);

private:
    bool retryDue(LocalSeconds now) const;
    void refreshEnded();
    void showFirstItem(bool replacesNoNews);
    void showOfflineCard(int position);
    void showPictureOnCards(const QString& key, const QImage& picture);
    void changeItem();
    void changeMainCard(int segments);
    void changeSecondaryCard(DualMonFrm& window, int segments);
    void pickItem(int segments);
    void showFooterPrompt();

    SaverState& state_;
    MainFrm& main_;
    const Clock& clock_;
    Random& random_;
    DualMonFrm* secondary_[2] = {nullptr, nullptr};
    RefreshFeed refresh_;
    bool tickFellDue_ = false;
    bool tickAfterRefresh_ = false;
    bool firstCardTraced_ = false;
    bool firstNewsTraced_ = false;
    int failedRefreshes_ = 0;  // in a row
    LocalSeconds lastAttempt_ = kZeroTime;  // of a refresh or a retry
    int forcedPick_ = 0;       // the main card's next item, when set
    int lastSource_ = -1;      // of several feeds, the one a card showed last
};

// Of several feeds, the one the next card takes its item from: the next
// after `last`, in turn, among those with items to show (shown[k] > 0), so
// a feed of 3 items is not drowned by one of 100; -1 when none has any.
int NextSource(const QList<int>& shown, int last);

// How long after the n-th failed feed download in a row (n >= 1) the next
// one comes, unless the usual refresh comes first: limits::kRetryFirstSeconds,
// doubled with each failure up to limits::kRetryMaxSeconds.
qint64 RetryDelaySeconds(int failures);

// Builds the scheduler for a loaded main window with the platform's clock,
// random source and fetcher, and drives it from the window's engine tick. With a
// fetcher factory in the platform, downloads run over kDownloadWorkers
// connections of their own.
inline constexpr int kDownloadWorkers = 6;
Scheduler* AttachScheduler(MainFrm& main, SaverState& state, const Platform& platform);

}  // namespace vs
