#pragma once

#include "feed/fetch/feed_finder.h"
#include "feed/read/feed_overview.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace vs {

class Fetcher;
class JobRunner;

// What a check found of an address.
struct FeedCheckResult {
    FeedProblem problem = FeedProblem::NotWebAddress;
    bool timedOut = false;  // the whole check took longer than limits::kFeedCheckDeadlineMs
    QString address;        // the feed's own address, when one was found
    FeedOverview overview;
    bool readable() const { return problem == FeedProblem::None && !timedOut; }
};

// Checks the address of a feed of one's own while it is typed: a pause after
// the last change, then FindFeed and OverviewOf on a worker of its own, so
// the dialog never waits. A newer address drops the check of an older one.
// Its downloads go into a folder of its own (MakeRunTempFolder), removed
// when it goes and tracked for the process's end hooks (TrackTempFolder);
// a saver's start sweeps one that a dialog killed outright left.
class FeedCheck : public QObject {
    Q_OBJECT
public:
    using MakeFetcher = std::function<std::unique_ptr<Fetcher>()>;
    enum class State {
        Empty,    // nothing typed
        Refused,  // nothing http(s) to fetch: FeedAddressForms refuses it
        Pending,  // waiting for the pause to end, or running
        Done,     // result() holds what it found
    };

    // Without `make`, a CurlFetcher with DownloadLimits::forFeedCheck().
    explicit FeedCheck(MakeFetcher make = {}, QObject* parent = nullptr);
    ~FeedCheck() override;
    FeedCheck(const FeedCheck&) = delete;
    FeedCheck& operator=(const FeedCheck&) = delete;

    // The pause between the last change and the check.
    static constexpr int kPauseMs = 600;

    void setAddress(const QString& typed);
    // The pause cut short: a confirmation waits for this check.
    void hurry();

    State state() const { return state_; }
    const FeedCheckResult& result() const { return result_; }

signals:
    // The state or the result changed.
    void changed();

private:
    void start();
    void ended(const FeedCheckResult& result);
    QString downloadFile();

    MakeFetcher make_;
    std::unique_ptr<Fetcher> fetcher_;
    std::unique_ptr<JobRunner> jobs_;
    QString folder_;
    QString address_;
    State state_ = State::Empty;
    FeedCheckResult result_;
    QTimer pause_;
    QTimer deadline_;
};

// The check's worker body.
FeedCheckResult CheckFeed(Fetcher& fetcher, const QString& typed, const QString& file);

// "1 novica", "2 novici", "3 novice", "5 novic": the dual and the plurals of
// Slovene, by the last two digits.
QString NewsCountText(int count);

// The status line under the address box. `fitTitle` shortens the feed's
// title to what the line holds beside the rest; without it the title is whole.
QString FeedStatusText(FeedCheck::State state, const FeedCheckResult& result,
                       const std::function<QString(const QString& title, const QString& rest)>& fitTitle = {});

}  // namespace vs
