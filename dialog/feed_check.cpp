#include "dialog/feed_check.h"

#include "feed/fetch/download.h"
#include "platform/job_runner.h"
#include "feed/fetch/feed_address.h"
#include "feed/fetch/temp_names.h"
#include "feed/fetch/temp_registry.h"
#include "feed/limits.h"
#include "platform/files.h"
#include "settings/load_settings.h"

#include <QDir>

namespace vs {

FeedCheck::FeedCheck(MakeFetcher make, QObject* parent) : QObject(parent), make_(std::move(make))
{
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, &FeedCheck::start);
    deadline_.setSingleShot(true);
    deadline_.setInterval(int(limits::kFeedCheckDeadlineMs));
    connect(&deadline_, &QTimer::timeout, this, [this] {
        jobs_->cancelAll();
        FeedCheckResult late;
        late.problem = FeedProblem::NoConnection;
        late.timedOut = true;
        ended(late);
    });
}

FeedCheck::~FeedCheck()
{
    // Cuts the running download short and waits for the worker to let go.
    jobs_.reset();
    // A worker still in a long read uses the fetcher until the process ends.
    if (JobRunner::AbandonedWorkerCount() > 0)
        (void)fetcher_.release();
    // Its folder goes all the same: the worker is cancelled, so it starts no
    // download into it, and the file of the one it made is gone by now or
    // no longer needed.
    if (!folder_.isEmpty())
        QDir(folder_).removeRecursively();
}

void FeedCheck::setAddress(const QString& typed)
{
    address_ = typed;
    pause_.stop();
    deadline_.stop();
    if (jobs_)
        jobs_->cancelAll();
    if (typed.trimmed().isEmpty())
        state_ = State::Empty;
    else if (FeedAddressForms(typed).isEmpty())
        state_ = State::Refused;
    else
        state_ = State::Pending;
    if (state_ == State::Pending)
        pause_.start();
    emit changed();
}

void FeedCheck::hurry()
{
    if (pause_.isActive()) {
        pause_.stop();
        start();
    }
}

QString FeedCheck::downloadFile()
{
    // One worker downloads one file at a time, so one name serves them all.
    if (folder_.isEmpty()) {
        folder_ = MakeRunTempFolder(TempFolderBase(TempDirFromEnvironment()));
        // An end that cannot wait for this object (a signal past its
        // deadline, an exit() from a library) still takes the folder.
        if (!folder_.isEmpty())
            TrackTempFolder(folder_);
    }
    return folder_.isEmpty() ? QString() : folder_ + QStringLiteral("~check.tmp");
}

// On the check's worker: what the address leads to, and what that feed holds.
FeedCheckResult CheckFeed(Fetcher& fetcher, const QString& typed, const QString& file)
{
    FeedCheckResult result;
    const FoundFeed found = FindFeed(fetcher, typed, file);
    result.problem = found.problem;
    if (found.found()) {
        result.address = found.address;
        result.overview = found.overview;
    }
    return result;
}

void FeedCheck::start()
{
    if (!jobs_) {
        fetcher_ = make_ ? make_() : std::make_unique<CurlFetcher>(DownloadLimits::forFeedCheck());
        jobs_ = std::make_unique<JobRunner>();
    }
    const QString file = downloadFile();
    if (file.isEmpty()) {
        ended({FeedProblem::NoConnection, false, {}, {}});  // nowhere to download to
        return;
    }
    Fetcher& fetcher = *fetcher_;  // one check at a time: the one worker alone uses it
    jobs_->run<FeedCheckResult>([&fetcher, typed = address_, file] { return CheckFeed(fetcher, typed, file); },
                                [this](FeedCheckResult&& result) { ended(result); });
    deadline_.start();
}

void FeedCheck::ended(const FeedCheckResult& result)
{
    deadline_.stop();
    result_ = result;
    state_ = State::Done;
    emit changed();
}

QString NewsCountText(int count)
{
    const int lastTwo = count % 100;
    const char* word = "novic";
    if (lastTwo == 1)
        word = "novica";
    else if (lastTwo == 2)
        word = "novici";
    else if (lastTwo == 3 || lastTwo == 4)
        word = "novice";
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(word));
}

QString FeedStatusText(FeedCheck::State state, const FeedCheckResult& result,
                       const std::function<QString(const QString&, const QString&)>& fitTitle)
{
    switch (state) {
    case FeedCheck::State::Empty:
        return {};
    case FeedCheck::State::Refused:
        return QStringLiteral("To ni spletni naslov; vpiši na primer www.primer.si.");
    case FeedCheck::State::Pending:
        return QStringLiteral("Preverjam …");
    case FeedCheck::State::Done:
        break;
    }
    if (result.timedOut)
        return QStringLiteral("Strežnik se ni pravočasno odzval.");
    switch (result.problem) {
    case FeedProblem::None:
        break;
    case FeedProblem::NotWebAddress:
        return QStringLiteral("To ni spletni naslov; vpiši na primer www.primer.si.");
    case FeedProblem::NoConnection:
        return QStringLiteral("Ni povezave s strežnikom.");
    case FeedProblem::NotFound:
        return QStringLiteral("Naslova ni mogoče najti.");
    case FeedProblem::NotAFeed:
        return QStringLiteral("Na tem naslovu ni vira novic.");
    case FeedProblem::NoFeedOnPage:
        return QStringLiteral("Stran ne navaja nobenega vira novic.");
    }
    const QString count = NewsCountText(result.overview.items);
    const QString& title = result.overview.title;
    if (title.isEmpty())
        return QStringLiteral("Vir brez naslova – ") + count;
    const QString rest = QStringLiteral("Vir: «» – ") + count;
    const QString shown = fitTitle ? fitTitle(title, rest) : title;
    return QStringLiteral("Vir: «%1» – %2").arg(shown, count);
}

}  // namespace vs
