#include "feed/refresh_feed.h"

#include "feed/parse_item.h"
#include "feed/picture_loader.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"
#include "feed/temp_names.h"
#include "feed/temp_registry.h"
#include "feed/text_scan.h"
#include "feed/win1250.h"
#include "platform/clock.h"
#include "platform/fetcher.h"
#include "platform/files.h"

namespace vs {

namespace {

const QString kItemDelim = QStringLiteral("<item>");
const QString kOfflineTitle = QStringLiteral("Ni povezave z internetom");
const QString kOfflineText = QStringLiteral(
    "Vaš računalnik trenutno ni povezan z internetom, tako da je prenos novic onemogočen.");

// An ISO-8859-2 feed read as Windows-1250 has four Slovene letters wrong.
QString RepairFeedText(QString text)
{
    text.replace(QChar(0x0105), QChar(0x0161));  // ą -> š
    text.replace(QChar(0x013E), QChar(0x017E));  // ľ -> ž
    text.replace(QChar(0x00AE), QChar(0x017D));  // ® -> Ž
    text.replace(QChar(0x00A9), QChar(0x0160));  // © -> Š
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text;
}

}  // namespace

RefreshFeed::RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                         Fetcher& fetcher, QObject* parent)
    : QObject(parent), state_(state), view_(view), clock_(clock), random_(random), fetcher_(fetcher)
{
    passTimer_.setSingleShot(true);
    passTimer_.setInterval(0);
    connect(&passTimer_, &QTimer::timeout, this, &RefreshFeed::runPass);
}

RefreshFeed::~RefreshFeed() = default;

void RefreshFeed::setWorkers(DownloadWorkers workers)
{
    workers_ = std::move(workers);
    if (!isRunning())
        jobs_.reset();
}

DownloadJobs& RefreshFeed::jobs()
{
    if (!jobs_)
        jobs_ = std::make_unique<DownloadJobs>(fetcher_, workers_);
    return *jobs_;
}

void RefreshFeed::start()
{
    if (isRunning())
        return;
    state_.LastConnect = clock_.now();
    step_ = Step::FetchingFeed;
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".tmp"), clock_, random_);
    const QString address = state_.settings.FeedUrl;
    // Read and deleted on the worker, so no file outlives its job.
    auto ok = std::make_shared<bool>(false);
    auto bytes = std::make_shared<QByteArray>();
    jobs().submit(
        [file, address, ok, bytes](Fetcher& fetcher) {
            ScopedTempFile feedFile(file);
            *ok = fetcher.downloadToFile(address, feedFile.path());
            if (*ok)
                readWholeFile(feedFile.path(), *bytes);  // what could be read, possibly nothing
        },
        [this, ok, bytes] { feedArrived(*ok, *bytes); });
}

void RefreshFeed::cancel()
{
    if (jobs_)
        jobs_->cancelAll();
    passTimer_.stop();
    pending_.clear();
    segments_.reset();
    step_ = Step::Idle;
}

void RefreshFeed::feedArrived(bool ok, const QByteArray& bytes)
{
    if (!ok) {
        storeOfflineItem();
        finish();
        return;
    }
    const QString feedText = RepairFeedText(DecodeWin1250(bytes));
    if (feedText == state_.news.FeedText) {
        finish();
        return;
    }
    takeIn(feedText);
}

void RefreshFeed::storeOfflineItem()
{
    NewsStore& news = state_.news;
    view_.hideLoadingPanel();
    news.EmptyItems();
    news.EmptyPictures();
    news.Record.setTitle(kOfflineTitle);
    news.Record.setPubDate(clock_.localNow().toString(QStringLiteral("dd-MM-yyyy")));
    news.Record.setImageUrl(QString());
    news.Record.setItemLink(QString());
    news.Record.setDescription(kOfflineText);
    news.StoreRecord();
    news.Pictures.add(TrimSpaces(news.Record.Title()), view_.offlinePicture());
    // Forget the last feed, so that the first download that works again is
    // taken in even when the portal's feed has not changed meanwhile.
    news.FeedText.clear();
}

void RefreshFeed::takeIn(const QString& feedText)
{
    NewsStore& news = state_.news;
    news.EmptyItems();
    news.EmptyPictures();
    view_.setFeedLabel(state_.settings.FeedUrl);
    view_.hideCard();
    news.FeedText = feedText;
    step_ = Step::TakingIn;
    // One pass over the text finds every item; each pass below only copies.
    segments_ = std::make_unique<Segments>(news.FeedText, kItemDelim);
    total_ = segments_->count();
    nextItem_ = 2;
    pending_.clear();
    if (total_ < 2) {
        view_.hideLoadingPanel();
        finish();
        return;
    }
    schedulePass();
}

// Items are stored at most one picture per worker ahead of the pictures
// filed, so with one worker every step runs in the order of a plain loop.
void RefreshFeed::schedulePass()
{
    if (nextItem_ > total_ || int(pending_.size()) >= jobs().workerCount())
        return;
    passTimer_.start();
}

// One item: the progress, its record stored, its picture asked for. Each
// pass is an event of its own, so window events run between items.
void RefreshFeed::runPass()
{
    if (step_ != Step::TakingIn || nextItem_ > total_)
        return;
    NewsStore& news = state_.news;
    const int i = nextItem_++;
    view_.showLoadingPanel();
    view_.setFillWidth(float((double(i) * 100.0 / double(total_)) * (view_.trackWidth() / 100.0)));
    ParseItem(segments_->at(i), news.Record);
    news.StoreRecord();
    auto pending = std::make_unique<PendingPicture>();
    // Taken now: a display running before the picture arrives reloads Record.
    pending->title = TrimSpaces(news.Record.Title());
    PendingPicture* target = pending.get();
    pending_.push_back(std::move(pending));
    requestPicture(target, TrimSpaces(news.Record.ImageUrl()));
    schedulePass();
}

void RefreshFeed::requestPicture(PendingPicture* pending, const QString& address)
{
    const QString file = TempFileName(state_.TempDir, QStringLiteral(".jpg"), clock_, random_);
    const qreal ratio = view_.pictureDevicePixelRatio();
    auto picture = std::make_shared<QImage>();
    jobs().submit(
        [file, address, ratio, picture](Fetcher& fetcher) {
            ScopedTempFile pictureFile(file);
            if (fetcher.downloadToFile(address, pictureFile.path()))
                *picture = LoadPicture(pictureFile.path(), kShownPictureSize, ratio);
        },
        [this, pending, picture] {
            pending->arrived = true;
            pending->picture = std::move(*picture);
            fileArrivedPictures();
        });
}

// Pictures are filed in item order, so the first of two equal titles wins
// as it would with one download after another.
void RefreshFeed::fileArrivedPictures()
{
    while (!pending_.empty() && pending_.front()->arrived) {
        const PendingPicture& done = *pending_.front();
        if (!done.picture.isNull())
            state_.news.Pictures.add(done.title, done.picture);
        pending_.pop_front();
    }
    if (nextItem_ > total_ && pending_.empty()) {
        view_.hideLoadingPanel();
        finish();
        return;
    }
    schedulePass();
}

void RefreshFeed::finish()
{
    segments_.reset();
    step_ = Step::Idle;
    emit finished();
}

}  // namespace vs
