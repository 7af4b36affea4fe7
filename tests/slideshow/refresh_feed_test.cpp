// The refresh cycle against a loopback HTTP server, with the real downloads.
#include "event_wait.h"
#include "slideshow_fixture.h"
#include "test_http_server.h"
#include "test_platform.h"

#include "feed/download.h"
#include "feed/news_record.h"
#include "feed/refresh_feed.h"
#include "feed/saver_state.h"
#include "feed/temp_registry.h"
#include "feed/text_scan.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::FeedItem;
using test::Route;

const QString kOffline = QStringLiteral("Ni povezave z internetom");

// Every case runs with each picture fetched in its turn (0 workers) and with
// pictures fetched ahead on worker threads: the stores must come out the same.
class RefreshFeedTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(server_.start());
        state_.TempDir = temp_.path() + '/';
        state_.settings.FeedUrl = server_.url("/feed.xml");
        server_.setRoute("/red.jpg", Route::ok(test::JpegBytes(Qt::red), "image/jpeg"));
        server_.setRoute("/green.jpg", Route::ok(test::JpegBytes(Qt::green), "image/jpeg"));
        server_.setRoute("/blue.jpg", Route::ok(test::JpegBytes(Qt::blue), "image/jpeg"));
    }

    // Whatever path a cycle took, it leaves no file behind.
    void TearDown() override
    {
        EXPECT_EQ(test::FilesIn(temp_.path()), QStringList());
        EXPECT_EQ(TrackedTempFileCount(), 0);
    }

    QByteArray pic(const char* name) const { return server_.url(name).toLatin1(); }
    void serveFeed(const QByteArray& bytes) { server_.setRoute("/feed.xml", Route::ok(bytes, "application/rss+xml")); }
    void refresh()
    {
        if (!cycle_) {
            cycle_ = std::make_unique<RefreshFeed>(state_, view_, clock_, random_, fetcher_);
            if (GetParam() > 0)
                cycle_->setWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
        }
        cycle_->start();
        ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle_->isRunning(); })) << "the cycle never ended";
    }

    QStringList storedTitles()
    {
        QStringList titles;
        NewsRecord record;
        for (const QString& packed : state_.news.Items) {
            UnpackRecord(record, packed);
            titles << TrimSpaces(record.Title());
        }
        return titles;
    }

    QColor pictureColour(const QString& title) const
    {
        const QImage p = state_.news.Pictures.get(title);
        return p.isNull() ? QColor() : p.pixelColor(p.width() / 2, p.height() / 2);
    }

    QTemporaryDir temp_;
    test::TestHttpServer server_;
    SaverState state_;
    test::RecordingView view_;
    FakeClock clock_;
    ScriptedRandom random_{{0.11, 0.52, 0.93, 0.37, 0.74}};
    CurlFetcher fetcher_;
    std::unique_ptr<RefreshFeed> cycle_;
};

bool SameColour(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

TEST_P(RefreshFeedTest, FeedOfKItemsFillsItemsInFeedOrderAndPicturesByTitle)
{
    const QByteArray feed = test::FeedBytes({{"Prva", pic("/red.jpg")},
                                             {"Druga", pic("/green.jpg")},
                                             {"Tretja", pic("/blue.jpg")}});
    serveFeed(feed);
    refresh();

    EXPECT_EQ(storedTitles(), QStringList({"Prva", "Druga", "Tretja"}));
    EXPECT_EQ(state_.news.Pictures.count(), 3);
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    EXPECT_TRUE(SameColour(pictureColour("druga"), Qt::green));  // keys ignore letter case
    EXPECT_TRUE(SameColour(pictureColour("Tretja"), Qt::blue));
    EXPECT_EQ(state_.news.FeedText, QString::fromLatin1(feed));
    EXPECT_EQ(SegmentCount(state_.news.FeedText, "<item>"), 4);
    EXPECT_EQ(state_.LastConnect, clock_.now());
    EXPECT_FALSE(view_.panelVisible);
    for (const char* path : {"/feed.xml", "/red.jpg", "/green.jpg", "/blue.jpg"})
        EXPECT_EQ(server_.requestCount(path), 1) << path;
}

// Label and hidden card first, then per item: panel and fill; the fill goes
// 2/4, 3/4, 4/4 of the track, worked out in double.
TEST_P(RefreshFeedTest, ThreeItemsShowTheProgressInQuarters)
{
    view_.track = 417;
    serveFeed(test::FeedBytes({{"A", {}}, {"B", {}}, {"C", {}}}));
    refresh();

    const QString url = state_.settings.FeedUrl;
    EXPECT_EQ(view_.log,
              QStringList({"label:" + url, "hideCard", "show", "fill", "show", "fill", "show", "fill", "hide"}));
    EXPECT_EQ(view_.fills, QList<float>({float(50.0 * 4.17), float(75.0 * 4.17), 417.0f}));
}

TEST_P(RefreshFeedTest, FeedWithoutItemsEmptiesTheStoresAndNeverShowsThePanel)
{
    serveFeed(test::FeedBytes({{"Stara", pic("/red.jpg")}}));
    refresh();
    ASSERT_EQ(state_.news.Items.size(), 1);
    view_.log.clear();

    const QByteArray empty = test::FeedBytes({}, "Prazno");
    serveFeed(empty);
    refresh();

    EXPECT_TRUE(state_.news.Items.isEmpty());
    EXPECT_EQ(state_.news.Pictures.count(), 0);
    EXPECT_EQ(state_.news.FeedText, QString::fromLatin1(empty));
    EXPECT_FALSE(view_.log.contains("show"));
    EXPECT_FALSE(view_.panelVisible);
}

// Unchanged also when the new feed only writes &nbsp; where the old had a space.
TEST_P(RefreshFeedTest, UnchangedFeedChangesNothingButLastConnect)
{
    const QList<QByteArray> seconds = {"Dan in noc", "Dan&nbsp;in&nbsp;noc"};
    for (const QByteArray& second : seconds) {
        SCOPED_TRACE(second.constData());
        state_ = SaverState{};
        state_.TempDir = temp_.path() + '/';
        state_.settings.FeedUrl = server_.url("/feed.xml");
        server_.setRoute("/red.jpg", Route::ok(test::JpegBytes(Qt::red), "image/jpeg"));
        serveFeed(test::FeedBytes({{"Dan in noc", pic("/red.jpg")}}));
        refresh();
        const QStringList items = state_.news.Items;
        const QString feedText = state_.news.FeedText;
        const int pictureRequests = server_.requestCount("/red.jpg");

        // A picture fetched again would now come out green.
        server_.setRoute("/red.jpg", Route::ok(test::JpegBytes(Qt::green), "image/jpeg"));
        serveFeed(test::FeedBytes({{second, pic("/red.jpg")}}));
        view_.log.clear();
        clock_.advanceMinutes(5);
        refresh();

        EXPECT_EQ(state_.news.Items, items);
        EXPECT_EQ(state_.news.FeedText, feedText);
        EXPECT_TRUE(SameColour(pictureColour("Dan in noc"), Qt::red));
        EXPECT_EQ(view_.log, QStringList());  // card, label and panel untouched
        EXPECT_EQ(server_.requestCount("/red.jpg"), pictureRequests);
        EXPECT_EQ(state_.LastConnect, clock_.now());
    }
}

TEST_P(RefreshFeedTest, FailedDownloadStoresTheOfflineItemAlone)
{
    serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", {}}}));
    refresh();
    server_.setRoute("/feed.xml", Route::withStatus(503));
    view_.log.clear();
    refresh();

    EXPECT_EQ(storedTitles(), QStringList({kOffline}));
    const NewsRecord& r = state_.news.Record;
    EXPECT_EQ(TrimSpaces(r.PubDate()), "15-12-2026");
    EXPECT_EQ(TrimSpaces(r.ImageUrl()), "");
    EXPECT_EQ(TrimSpaces(r.ItemLink()), "");
    EXPECT_EQ(TrimSpaces(r.Description()),
              QStringLiteral("Vaš računalnik trenutno ni povezan z internetom, tako da je prenos novic onemogočen."));
    EXPECT_EQ(state_.news.Pictures.count(), 1);
    EXPECT_EQ(state_.news.Pictures.get(kOffline), view_.offline);
    EXPECT_EQ(view_.log, QStringList({"hide"}));  // card, label and fill stay as they were
    EXPECT_EQ(state_.LastConnect, clock_.now());
}

// The offline path forgets the last feed: when the connection comes back
// with the very feed taken in before, its news returns instead of the
// offline item staying until the portal changes its feed.
TEST_P(RefreshFeedTest, NewsComesBackAfterOfflineEvenWhenTheFeedIsTheSame)
{
    const QByteArray feed = test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
    for (const bool takenInBefore : {false, true}) {
        SCOPED_TRACE(takenInBefore ? "feed seen before the outage" : "first cycle offline");
        state_ = SaverState{};
        state_.TempDir = temp_.path() + '/';
        state_.settings.FeedUrl = server_.url("/feed.xml");
        serveFeed(feed);
        if (takenInBefore)
            refresh();
        server_.setRoute("/feed.xml", {.body = feed, .behaviour = test::Behaviour::DropMidway});
        refresh();
        ASSERT_EQ(storedTitles(), QStringList({kOffline}));
        EXPECT_EQ(state_.news.FeedText, QString());

        serveFeed(feed);
        refresh();
        EXPECT_EQ(storedTitles(), QStringList({"Prva", "Druga"}));
        EXPECT_EQ(state_.news.Pictures.count(), 2);
        EXPECT_FALSE(state_.news.Pictures.contains(kOffline));
    }
}

TEST_P(RefreshFeedTest, Iso88592LettersComeOutSlovene)
{
    serveFeed(test::FeedBytes({{"\xB9\xBE\xAE\xA9\xE8\xC8 &nbsp;x", {}}}));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({QStringLiteral("šžŽŠčČ  x")}));
}

// Titles equal apart from letter case share the first item's picture.
TEST_P(RefreshFeedTest, SameTitleTwiceSharesOnePicture)
{
    serveFeed(test::FeedBytes({{"Vreme", pic("/red.jpg")}, {"VREME", pic("/green.jpg")}, {"Vreme ", pic("/blue.jpg")}}));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Vreme", "VREME", "Vreme"}));
    EXPECT_EQ(state_.news.Pictures.count(), 1);
    EXPECT_TRUE(SameColour(pictureColour("Vreme"), Qt::red));
}

// Not a picture, a failed picture, no enclosure: the item stays, without a picture.
TEST_P(RefreshFeedTest, ItemsWhosePictureFailsAreStoredWithoutOne)
{
    server_.setRoute("/text.jpg", Route::ok("<html>not a picture</html>", "image/jpeg"));
    server_.setRoute("/half.jpg", {.body = test::JpegBytes(Qt::red), .behaviour = test::Behaviour::DropMidway});
    serveFeed(test::FeedBytes({{"Besedilo", pic("/text.jpg")},
                               {"Manjka", pic("/missing.jpg")},
                               {"Polovica", pic("/half.jpg")},
                               {"Brez", {}},
                               {"Dobra", pic("/blue.jpg")}}));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Besedilo", "Manjka", "Polovica", "Brez", "Dobra"}));
    EXPECT_EQ(state_.news.Pictures.count(), 1);
    EXPECT_TRUE(state_.news.Pictures.contains("Dobra"));
    EXPECT_EQ(server_.requestCount("/text.jpg"), 1);
}

// The portal answers a conditional request for the same feed with 304: the
// cycle ends as for an unchanged feed, without a body or a picture fetched.
TEST_P(RefreshFeedTest, NotModifiedLeavesTheStoresAndTheCardAsTheyWere)
{
    test::Route feed = Route::ok(test::FeedBytes({{"Prva", pic("/red.jpg")}}), "application/rss+xml");
    feed.etag = "\"v1\"";
    server_.setRoute("/feed.xml", feed);
    refresh();
    const QStringList items = state_.news.Items;
    view_.log.clear();
    clock_.advanceMinutes(5);
    refresh();

    const std::vector<test::ReceivedRequest> got = server_.received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().path, "/feed.xml");
    EXPECT_EQ(got.back().headers.value("if-none-match"), "\"v1\"");
    EXPECT_EQ(state_.news.Items, items);
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    EXPECT_EQ(view_.log, QStringList());
    EXPECT_EQ(server_.requestCount("/red.jpg"), 1);
    EXPECT_EQ(state_.LastConnect, clock_.now());

    // Offline forgets the validators: the feed after it comes whole.
    server_.setRoute("/feed.xml", Route::withStatus(503));
    refresh();
    server_.setRoute("/feed.xml", feed);
    refresh();
    EXPECT_FALSE(server_.received().back().headers.contains("if-none-match"));
    EXPECT_EQ(state_.news.Items, items);
}

// Pictures are kept by address: a changed feed fetches only addresses it
// has not seen, and an address the last feed no longer held is forgotten.
TEST_P(RefreshFeedTest, ChangedFeedFetchesOnlyPicturesItHasNotGot)
{
    serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}}));
    refresh();
    serveFeed(test::FeedBytes({{"Nova", pic("/blue.jpg")}, {"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}}));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Nova", "Prva", "Druga"}));
    EXPECT_EQ(state_.news.Pictures.count(), 3);
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    EXPECT_TRUE(SameColour(pictureColour("Nova"), Qt::blue));
    EXPECT_EQ(server_.requestCount("/red.jpg"), 1);
    EXPECT_EQ(server_.requestCount("/green.jpg"), 1);
    EXPECT_EQ(server_.requestCount("/blue.jpg"), 1);

    serveFeed(test::FeedBytes({{"Sama", pic("/blue.jpg")}}));
    refresh();
    serveFeed(test::FeedBytes({{"Spet", pic("/red.jpg")}}));
    refresh();
    EXPECT_EQ(server_.requestCount("/red.jpg"), 2) << "dropped with the feed that no longer held it";
    EXPECT_TRUE(SameColour(pictureColour("Spet"), Qt::red));
}

// A failed picture is not kept, so the next refresh asks for it again.
TEST_P(RefreshFeedTest, FailedPictureIsFetchedAgainNextTime)
{
    server_.setRoute("/late.jpg", Route::withStatus(503));
    serveFeed(test::FeedBytes({{"Prva", pic("/late.jpg")}}));
    refresh();
    EXPECT_EQ(state_.news.Pictures.count(), 0);
    server_.setRoute("/late.jpg", Route::ok(test::JpegBytes(Qt::green), "image/jpeg"));
    serveFeed(test::FeedBytes({{"Prva", pic("/late.jpg")}, {"Druga", {}}}));
    refresh();
    EXPECT_EQ(server_.requestCount("/late.jpg"), 2);
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::green));
}

// A kept picture is there at once, a new one later; the first of two equal
// titles still wins, as when every picture is fetched in item order.
TEST_P(RefreshFeedTest, FirstTitleWinsWhenALaterItemsPictureIsKept)
{
    serveFeed(test::FeedBytes({{"Vreme", pic("/green.jpg")}}));
    refresh();
    serveFeed(test::FeedBytes({{"Vreme", pic("/red.jpg")}, {"VREME", pic("/green.jpg")}, {"Sonce", pic("/green.jpg")}}));
    refresh();
    EXPECT_EQ(state_.news.Pictures.count(), 2);
    EXPECT_TRUE(SameColour(pictureColour("Vreme"), Qt::red));
    EXPECT_TRUE(SameColour(pictureColour("Sonce"), Qt::green));
    EXPECT_EQ(server_.requestCount("/green.jpg"), 1);
}

// An Atom feed in windows-1251, compressed, its charset only in the answer's
// header: its entries are stored in order, counted as the slideshow counts
// them, and their pictures fetched at addresses relative to the feed.
TEST_P(RefreshFeedTest, CompressedAtomFeedInTheHeadersCharsetIsTakenIn)
{
    QByteArray feed = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>\xCD\xEE\xE2\xEE\xF1\xF2\xE8</title>\n";
    for (const char* picture : {"red", "green"})
        feed += QByteArray("<entry><title>\xC4\xE0 ") + picture + "</title><link href=\"/" + picture +
                "\"/><summary type=\"html\">&lt;img src=\"../" + picture + ".jpg\"&gt;</summary></entry>\n";
    feed += "</feed>\n";
    Route route = Route::ok(qCompress(feed).mid(4), "application/atom+xml; charset=windows-1251");
    route.headers.push_back({"Content-Encoding", "deflate"});
    server_.setRoute("/feeds/atom.xml", route);
    state_.settings.FeedUrl = server_.url("/feeds/atom.xml");
    refresh();

    EXPECT_EQ(storedTitles(), QStringList({QStringLiteral("Да red"), QStringLiteral("Да green")}));
    EXPECT_EQ(SegmentCount(state_.news.FeedText, "<item>"), 3);
    EXPECT_TRUE(SameColour(pictureColour(QStringLiteral("Да red")), Qt::red));
    EXPECT_TRUE(SameColour(pictureColour(QStringLiteral("Да green")), Qt::green));
}

INSTANTIATE_TEST_SUITE_P(PictureWorkers, RefreshFeedTest, ::testing::Values(0, 3),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

// A fresh state whose temporary files go to temp and whose feed is "feed".
SaverState StateIn(const QTemporaryDir& temp)
{
    SaverState state;
    state.TempDir = temp.path() + '/';
    state.settings.FeedUrl = "feed";
    return state;
}

// One whole cycle on a fresh view, clock and random source.
void RunCycle(SaverState& state, Fetcher& fetcher)
{
    test::RecordingView view;
    FakeClock clock;
    ScriptedRandom random;
    RefreshFeed cycle(state, view, clock, random, fetcher);
    cycle.start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle.isRunning(); })) << "the cycle never ended";
}

// Arrow keys run while pictures download and load another item into the
// shared record; each picture still goes under its own item's title.
TEST(RefreshFeedRecord, PicturesAreFiledUnderTheirOwnItemsTitleWhateverDisplaysRanMeanwhile)
{
    QTemporaryDir temp;
    SaverState state = StateIn(temp);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    test::MapFetcher inner;
    QList<test::FeedItem> items;
    for (int i = 0; i < colours.size(); ++i) {
        const QByteArray address = "p" + QByteArray::number(i) + ".jpg";
        items.push_back({"Novica " + QByteArray::number(i + 1), address});
        inner.bodies[address] = test::JpegBytes(colours[i]);
    }
    inner.bodies["feed"] = test::FeedBytes(items);

    // A key's display, posted while each picture is on its way.
    struct PagingFetcher final : Fetcher {
        test::MapFetcher& inner;
        NewsStore& news;
        PagingFetcher(test::MapFetcher& f, NewsStore& n) : inner(f), news(n) {}
        bool downloadToFile(const QString& address, const QString& file) override
        {
            QMetaObject::invokeMethod(qApp, [this] { news.LoadRecord(1); }, Qt::QueuedConnection);
            return inner.downloadToFile(address, file);
        }
    } fetcher(inner, state.news);

    RunCycle(state, fetcher);
    ASSERT_EQ(state.news.Items.size(), colours.size());
    ASSERT_EQ(state.news.Pictures.count(), colours.size());
    for (int i = 0; i < colours.size(); ++i) {
        const QImage p = state.news.Pictures.get(QStringLiteral("Novica %1").arg(i + 1));
        ASSERT_FALSE(p.isNull()) << i;
        EXPECT_TRUE(SameColour(p.pixelColor(p.width() / 2, p.height() / 2), colours[i])) << i;
    }
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
}

// Far more items than any real feed: the rest of the text is left out, so
// the stores and the slideshow's count stay bounded by the limit.
TEST(RefreshFeedRecord, ItemsBeyondTenThousandAreLeftOut)
{
    QTemporaryDir temp;
    SaverState state = StateIn(temp);
    test::MapFetcher fetcher;
    QByteArray feed = "<rss><channel><title>Velik</title>";
    for (int i = 1; i <= 10005; ++i)
        feed += "<item><title>N" + QByteArray::number(i) + "</title></item>";
    fetcher.bodies["feed"] = feed + "</channel></rss>";

    RunCycle(state, fetcher);
    ASSERT_EQ(state.news.Items.size(), 10000);
    EXPECT_EQ(SegmentCount(state.news.FeedText, "<item>"), 10001);
    NewsRecord last;
    UnpackRecord(last, state.news.Items.last());
    EXPECT_EQ(TrimSpaces(last.Title()), "N10000");
    EXPECT_EQ(fetcher.requests, QStringList{"feed"}) << "items without a picture fetch nothing";
}

// The cap holds for entries the reader marks as items too.
TEST(RefreshFeedRecord, AtomEntriesBeyondTenThousandAreLeftOut)
{
    QTemporaryDir temp;
    SaverState state = StateIn(temp);
    test::MapFetcher fetcher;
    QByteArray feed = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Velik</title>";
    for (int i = 1; i <= 10005; ++i)
        feed += "<entry><title>N" + QByteArray::number(i) + "</title></entry>";
    fetcher.bodies["feed"] = feed + "</feed>";

    RunCycle(state, fetcher);
    ASSERT_EQ(state.news.Items.size(), 10000);
    EXPECT_EQ(SegmentCount(state.news.FeedText, "<item>"), 10001);
    NewsRecord last;
    UnpackRecord(last, state.news.Items.last());
    EXPECT_EQ(TrimSpaces(last.Title()), "N10000");
}

// While a download runs its file is tracked, so an end path can remove it.
TEST(TempRegistry, EndPathRemovesTheFilesOfDownloadsInFlight)
{
    QTemporaryDir temp;
    SaverState state = StateIn(temp);
    test::MapFetcher inner;
    inner.bodies["feed"] = test::FeedBytes({{"A", "a.jpg"}});
    inner.bodies["a.jpg"] = test::JpegBytes(Qt::red);

    // Stands in for a signal arriving during each blocking download.
    struct EndingFetcher final : Fetcher {
        test::MapFetcher& inner;
        QStringList seenTracked;
        explicit EndingFetcher(test::MapFetcher& f) : inner(f) {}
        bool downloadToFile(const QString& address, const QString& file) override
        {
            const bool ok = inner.downloadToFile(address, file);
            seenTracked << QString::number(TrackedTempFileCount());
            RemoveTrackedTempFiles();
            return ok && QFile::exists(file);
        }
    } fetcher(inner);

    RunCycle(state, fetcher);
    EXPECT_EQ(fetcher.seenTracked, QStringList({"1"}));  // the feed file; the cycle saw no feed
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
    EXPECT_EQ(TrackedTempFileCount(), 0);

    ScopedTempFile kept(temp.path() + "/~x.jpg");
    QFile(kept.path()).open(QIODevice::WriteOnly);
    ASSERT_EQ(TrackedTempFileCount(), 1);
    RemoveTrackedTempFiles();
    EXPECT_FALSE(QFile::exists(kept.path()));
    EXPECT_EQ(TrackedTempFileCount(), 0);
}

}  // namespace
}  // namespace vs
