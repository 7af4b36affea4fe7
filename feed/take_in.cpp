#include "feed/take_in.h"

#include "feed/news_store.h"
#include "feed/picture_requests.h"
#include "feed/refresh_view.h"

#include <QElapsedTimer>

namespace vs {

namespace {

// How long one event may go on storing items before the window's events run.
constexpr qint64 kPassSliceMs = 5;

}  // namespace

TakeIn::TakeIn(NewsStore& news, int source, RefreshView& view, PictureRequests& pictures, QObject* parent)
    : QObject(parent), news_(news), source_(source), view_(view), pictures_(pictures)
{
    passTimer_.setSingleShot(true);
    passTimer_.setInterval(0);
    connect(&passTimer_, &QTimer::timeout, this, &TakeIn::runPass);
}

TakeIn::~TakeIn() = default;

void TakeIn::begin(const QString& text, int segments, const QString& label, int workers)
{
    news_.BeginTakeIn(source_, text, segments);
    view_.setFeedLabel(label);
    // The card on show stays until the first new item takes its place: the
    // screen never goes blank for a feed that changed.
    running_ = true;
    workers_ = workers;
    total_ = segments;
    nextSegment_ = 2;
    progressShown_ = 1;
    readingEnded_ = false;
    pending_.clear();
    ready_.clear();
}

void TakeIn::add(std::vector<PreparedItem>&& items)
{
    if (!running_)
        return;
    for (PreparedItem& item : items)
        ready_.push_back(std::move(item));
    schedulePass();
}

void TakeIn::readingEnded()
{
    readingEnded_ = true;
    if (running_)
        fileArrived();
}

void TakeIn::cancel()
{
    passTimer_.stop();
    if (running_)
        news_.EndTakeIn(source_);
    running_ = false;
    pending_.clear();
    ready_.clear();
}

bool TakeIn::passAllowed() const
{
    const int ahead = workers_ > 1 ? workers_ * 4 : 1;
    return running_ && !ready_.empty() && int(pending_.size()) < ahead;
}

void TakeIn::schedulePass()
{
    if (passAllowed())
        passTimer_.start();
}

void TakeIn::runPass()
{
    QElapsedTimer slice;
    slice.start();
    while (passAllowed() && slice.elapsed() < kPassSliceMs)
        storeItem();
    fileArrived();
}

// One item: its record stored, its picture found or asked for.
void TakeIn::storeItem()
{
    PreparedItem item = std::move(ready_.front());
    ready_.pop_front();
    auto pending = std::make_unique<Pending>();
    pending->segment = nextSegment_++;
    pending->title = std::move(item.key);
    const QString address = std::move(item.pictureAddress);
    news_.StoreFor(source_, std::move(item));
    Pending* target = pending.get();
    pending_.push_back(std::move(pending));
    // The entry outlives every call of `arrived`: a cancel drops the requests first.
    const auto arrived = [target](const QImage& picture) {
        target->arrived = true;
        target->picture = picture;
    };
    if (const std::optional<QImage> now = pictures_.find(address, target->segment, arrived))
        arrived(*now);
    fileReady();
}

void TakeIn::fileReady()
{
    showProgress();
    while (!pending_.empty() && pending_.front()->arrived) {
        fileFront();
        showProgress();
    }
}

void TakeIn::fileFront()
{
    const Pending& done = *pending_.front();
    if (!done.picture.isNull() && news_.AddPictureFor(source_, done.title, done.picture))
        emit pictureFiled(NewsStore::PictureKey(news_.Sources.isEmpty() ? 0 : source_, done.title), done.picture);
    pending_.pop_front();
    if (news_.MarkReady(source_) == 1)
        emit firstItemReady();
}

// The fill shows the item whose picture is awaited, as the plain loop shows
// the item it downloads for: every item before it has its picture filed.
void TakeIn::showProgress()
{
    const int upTo = pending_.empty() ? nextSegment_ - 1 : pending_.front()->segment;
    while (progressShown_ < upTo) {
        const int i = ++progressShown_;
        view_.showLoadingPanel();
        view_.setFillWidth(float((double(i) * 100.0 / double(total_)) * (view_.trackWidth() / 100.0)));
    }
}

void TakeIn::fileArrived()
{
    if (!running_)
        return;
    fileReady();
    if (readingEnded_ && ready_.empty() && pending_.empty()) {
        running_ = false;
        news_.EndTakeIn(source_);
        view_.hideLoadingPanel();
        emit ended();
        return;
    }
    schedulePass();
}

}  // namespace vs
