#include "feed/refresh_feed.h"

#include "feed/parse_item.h"
#include "feed/picture_loader.h"
#include "feed/picture_prefetch.h"
#include "feed/refresh_view.h"
#include "feed/saver_state.h"
#include "feed/temp_names.h"
#include "feed/temp_registry.h"
#include "feed/text_scan.h"
#include "feed/win1250.h"
#include "platform/clock.h"
#include "platform/fetcher.h"
#include "platform/files.h"

#include <atomic>
#include <thread>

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

// Reads the downloaded feed and deletes it; an unreadable file gives what
// could be read, possibly nothing.
QString TakeFeedText(ScopedTempFile& file)
{
    QByteArray bytes;
    readWholeFile(file.path(), bytes);
    file.remove();
    return DecodeWin1250(bytes);
}

void StoreOfflineItem(SaverState& state, RefreshView& view, const Clock& clock)
{
    NewsStore& news = state.news;
    view.hideLoadingPanel();
    news.EmptyItems();
    news.EmptyPictures();
    news.Record.setTitle(kOfflineTitle);
    news.Record.setPubDate(clock.localNow().toString(QStringLiteral("dd-MM-yyyy")));
    news.Record.setImageUrl(QString());
    news.Record.setItemLink(QString());
    news.Record.setDescription(kOfflineText);
    news.StoreRecord();
    news.Pictures.add(TrimSpaces(news.Record.Title()), view.offlinePicture());
    // Forget the last feed, so that the first download that works again is
    // taken in even when the portal's feed has not changed meanwhile.
    news.FeedText.clear();
}

// A download that the window may wait for with its events running: on a
// thread of its own, so that a slow server freezes no screen and holds back
// no key. Otherwise it blocks as usual.
bool Download(RefreshView& view, Fetcher& fetcher, const QString& address, const QString& file)
{
    if (!view.waitsWithEvents())
        return fetcher.downloadToFile(address, file);
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread worker([&] {
        ok = fetcher.downloadToFile(address, file);
        done = true;
        view.wake();
    });
    view.runEventsUntil([&] { return done.load(); });
    worker.join();
    return ok;
}

void AddPicture(NewsStore& news, const QImage& picture)
{
    if (!picture.isNull())
        news.Pictures.add(TrimSpaces(news.Record.Title()), picture);
}

// The picture of the item just stored, fetched in its own turn.
void FetchPicture(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                  Fetcher& fetcher)
{
    NewsStore& news = state.news;
    ScopedTempFile file(TempFileName(state.TempDir, QStringLiteral(".jpg"), clock, random));
    if (Download(view, fetcher, TrimSpaces(news.Record.ImageUrl()), file.path()))
        AddPicture(news, LoadPicture(file.path(), kShownPictureSize, view.pictureDevicePixelRatio()));
}

// Starts fetching every item's picture ahead, each into its own file, from
// the address its stored record will hold: the workers parse and pack the
// item the same way, so a long feed costs the cycle no pass of its own.
std::unique_ptr<PicturePrefetch> StartPrefetch(const Segments& segments, SaverState& state, RefreshView& view,
                                               const Clock& clock, Random& random,
                                               const PictureFetching& pictures)
{
    std::vector<QString> files;
    for (int i = 2; i <= segments.count(); ++i)
        files.push_back(TempFileName(state.TempDir, QStringLiteral(".jpg"), clock, random));
    auto addressOf = [&segments](size_t job) {
        NewsRecord record;
        ParseItem(segments.at(double(job) + 2), record);
        PackRecord(record);
        return TrimSpaces(record.ImageUrl());
    };
    std::vector<std::unique_ptr<Fetcher>> fetchers;
    const int workers = std::min<int>(pictures.workers, int(files.size()));
    for (int w = 0; w < workers; ++w)
        fetchers.push_back(pictures.make());
    return std::make_unique<PicturePrefetch>(addressOf, std::move(files), std::move(fetchers), kShownPictureSize,
                                             view.pictureDevicePixelRatio(), [&view] { view.wake(); });
}

void TakeInItems(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                 Fetcher& fetcher, const PictureFetching& pictures)
{
    NewsStore& news = state.news;
    // One pass over the text finds every item; the loop below only copies.
    const Segments segments(news.FeedText, kItemDelim);
    const int total = segments.count();
    std::unique_ptr<PicturePrefetch> ahead;
    if (pictures.workers > 0 && pictures.make && total >= 2)
        ahead = StartPrefetch(segments, state, view, clock, random, pictures);
    for (int i = 2; i <= total; ++i) {
        view.showLoadingPanel();
        const double fill = (double(i) * 100.0 / double(total)) * (view.trackWidth() / 100.0);
        view.setFillWidth(float(fill));
        view.runPendingEvents();
        ParseItem(segments.at(i), news.Record);
        news.StoreRecord();
        if (ahead) {
            const size_t job = size_t(i - 2);
            view.runEventsUntil([&] { return ahead->ready(job); });
            AddPicture(news, ahead->take(job));
        } else {
            FetchPicture(state, view, clock, random, fetcher);
        }
    }
    view.hideLoadingPanel();
}

}  // namespace

void RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                 Fetcher& fetcher, const PictureFetching& pictures)
{
    NewsStore& news = state.news;
    state.LastConnect = clock.now();

    ScopedTempFile feedFile(TempFileName(state.TempDir, QStringLiteral(".tmp"), clock, random));
    if (!Download(view, fetcher, state.settings.FeedUrl, feedFile.path())) {
        feedFile.remove();  // whatever a failed fetch left under the name
        StoreOfflineItem(state, view, clock);
        return;
    }
    const QString feedText = RepairFeedText(TakeFeedText(feedFile));
    if (feedText == news.FeedText)
        return;

    news.EmptyItems();
    news.EmptyPictures();
    view.setFeedLabel(state.settings.FeedUrl);
    view.hideCard();
    news.FeedText = feedText;
    TakeInItems(state, view, clock, random, fetcher, pictures);
}

}  // namespace vs
