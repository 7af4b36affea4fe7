// The refresh cycle against a loopback HTTP server, with the real downloads.
#include "refresh_fixture.h"
#include "timing.h"

#include "feed/fetch/feed_finder.h"
#include "feed/fetch/picture_loader.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace vs {
namespace {

using test::Behaviour;
using test::FeedItem;
using test::Route;
using test::SameColour;

const QString kOffline = QStringLiteral("Ni povezave z internetom");

class RefreshFeedTest : public test::RefreshFixture {
protected:
    void SetUp() override
    {
        RefreshFixture::SetUp();
        if (HasFatalFailure())
            return;
        // As a portal's static files: each with an ETag.
        server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\""));
        server_.setRoute("/green.jpg", Picture(Qt::green, "\"green\""));
        server_.setRoute("/blue.jpg", Picture(Qt::blue, "\"blue\""));
    }

    void serveFeed(const QByteArray& bytes) { server_.setRoute("/feed.xml", Route::ok(bytes, "application/rss+xml")); }
};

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
              QStringList({"label:" + url, "show", "fill", "show", "fill", "show", "fill", "hide"}));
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

// The first cycle that cannot download the feed stores the offline item
// alone; one that cannot while news are on show leaves them, with the
// offline item after them (once, however often it fails), and touches
// neither the card nor the fill.
TEST_P(RefreshFeedTest, FailedDownloadShowsTheOfflineItemAloneOrAmongTheNewsOnShow)
{
    for (const bool newsOnShow : {false, true}) {
        SCOPED_TRACE(newsOnShow ? "news on show" : "nothing on show");
        startOver();
        serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", {}}}));
        if (newsOnShow)
            refresh();
        server_.setRoute("/feed.xml", Route::withStatus(503));
        view_.log.clear();
        std::vector<int> offlineAt;
        refresh();
        QObject::connect(cycle_.get(), &RefreshFeed::offlineAmongNews, [&](int at) { offlineAt.push_back(at); });
        refresh();  // and once more

        const QStringList expected = newsOnShow ? QStringList({"Prva", "Druga", kOffline}) : QStringList({kOffline});
        EXPECT_EQ(storedTitles(), expected);
        EXPECT_EQ(state_.news.ShownItems(), newsOnShow ? 3 : -1) << "alone, FeedText is forgotten";
        EXPECT_TRUE(cycle_->feedFailed());
        const NewsRecord& r = state_.news.Record;
        EXPECT_EQ(TrimSpaces(r.Title()), kOffline);
        EXPECT_EQ(TrimSpaces(r.PubDate()), "15-12-2026");
        EXPECT_EQ(TrimSpaces(r.ImageUrl()), "");
        EXPECT_EQ(TrimSpaces(r.ItemLink()), "");
        EXPECT_EQ(TrimSpaces(r.Description()),
                  QStringLiteral("Vaš računalnik trenutno ni povezan z internetom, tako da je prenos novic onemogočen."));
        EXPECT_EQ(state_.news.Pictures.count(), newsOnShow ? 2 : 1);
        EXPECT_EQ(state_.news.Pictures.get(kOffline), view_.offline);
        EXPECT_TRUE(offlineAt.empty()) << "the second failure adds nothing";
        if (!newsOnShow)
            EXPECT_EQ(view_.log, QStringList({"hide", "hide"}));  // label and fill stay as they were
        else
            EXPECT_EQ(view_.log, QStringList());
        EXPECT_EQ(state_.LastConnect, clock_.now());
    }
}

// When the connection comes back with the very feed taken in before, its
// news return instead of the offline item staying until the portal changes
// its feed.
TEST_P(RefreshFeedTest, NewsComesBackAfterOfflineEvenWhenTheFeedIsTheSame)
{
    const QByteArray feed = test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
    for (const bool takenInBefore : {false, true}) {
        SCOPED_TRACE(takenInBefore ? "feed seen before the outage" : "first cycle offline");
        startOver();
        serveFeed(feed);
        if (takenInBefore)
            refresh();
        server_.setRoute("/feed.xml", {.body = feed, .behaviour = test::Behaviour::DropMidway});
        refresh();
        ASSERT_EQ(storedTitles(), takenInBefore ? QStringList({"Prva", "Druga", kOffline}) : QStringList({kOffline}));

        serveFeed(feed);
        refresh();
        EXPECT_EQ(storedTitles(), QStringList({"Prva", "Druga"}));
        EXPECT_EQ(state_.news.Pictures.count(), 2);
        EXPECT_FALSE(state_.news.Pictures.contains(kOffline));
        EXPECT_FALSE(cycle_->feedFailed());
    }
}

// The first card need not wait for the rest: the first item is whole (its
// picture filed) while a later picture is still held by the server, and the
// items ready so far are all the slideshow picks among meanwhile.
TEST_P(RefreshFeedTest, FirstItemIsReadyBeforeTheRestOfTheFeed)
{
    Route slow = Picture(Qt::blue, "\"blue\"");
    slow.delayMs = 2000;
    server_.setRoute("/blue.jpg", slow);
    serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/blue.jpg")}, {"Tretja", {}}}));
    cycle_ = std::make_unique<RefreshFeed>(state_, view_, clock_, random_, fetcher_);
    if (GetParam() > 0)
        cycle_->setWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
    int readyAt = -1;
    QObject::connect(cycle_.get(), &RefreshFeed::firstItemReady, [&] { readyAt = int(state_.news.ItemsReady); });
    cycle_->start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return readyAt >= 0; }));
    EXPECT_EQ(readyAt, 1);
    EXPECT_TRUE(state_.news.TakingIn);
    EXPECT_EQ(state_.news.ShownItems(), 1) << "Druga waits for its picture";
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle_->isRunning(); }));
    EXPECT_FALSE(state_.news.TakingIn);
    EXPECT_EQ(state_.news.ShownItems(), 3);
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
    const std::vector<test::ReceivedRequest> all = server_.received();
    const auto lastFeed = std::find_if(all.rbegin(), all.rend(), [](const auto& r) { return r.path == "/feed.xml"; });
    ASSERT_NE(lastFeed, all.rend());
    EXPECT_FALSE(lastFeed->headers.contains("if-none-match"));
    EXPECT_EQ(lastFeed->answered, 200);
    EXPECT_EQ(state_.news.Items, items);
}

// Pictures are kept by address: a changed feed downloads only addresses it
// has not seen, and asks about the kept ones with their validators, which a
// 304 without a body answers; an address the last feed no longer held is
// forgotten.
TEST_P(RefreshFeedTest, ChangedFeedDownloadsOnlyPicturesItHasNotGot)
{
    serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}}));
    refresh();
    serveFeed(test::FeedBytes({{"Nova", pic("/blue.jpg")}, {"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}}));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Nova", "Prva", "Druga"}));
    EXPECT_EQ(state_.news.Pictures.count(), 3);
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    EXPECT_TRUE(SameColour(pictureColour("Druga"), Qt::green));
    EXPECT_TRUE(SameColour(pictureColour("Nova"), Qt::blue));
    for (const char* kept : {"/red.jpg", "/green.jpg"}) {
        EXPECT_EQ(server_.requestCount(kept), 2) << kept;
        EXPECT_EQ(server_.answeredCount(kept, 304), 1) << kept;
    }
    EXPECT_EQ(server_.requestCount("/blue.jpg"), 1);
    EXPECT_EQ(server_.requests().size(), 2 + 2 + 3);
    for (const test::ReceivedRequest& r : server_.received()) {
        if (r.answered == 304) {
            const QByteArray tag = "\"" + r.path.mid(1).section('.', 0, 0).toLatin1() + "\"";
            EXPECT_EQ(r.headers.value("if-none-match"), tag) << qPrintable(r.path);
        }
    }

    serveFeed(test::FeedBytes({{"Sama", pic("/blue.jpg")}}));
    refresh();
    serveFeed(test::FeedBytes({{"Spet", pic("/red.jpg")}}));
    refresh();
    EXPECT_EQ(server_.answeredCount("/red.jpg", 200), 2) << "dropped with the feed that no longer held it";
    EXPECT_FALSE(server_.received().back().headers.contains("if-none-match"));
    EXPECT_TRUE(SameColour(pictureColour("Spet"), Qt::red));
}

// A portal replaces a picture under its address: the next take-in shows the
// new one, whichever validator the server keeps, or none; asked again while
// it stays, it is answered 304 and kept without a body.
TEST_P(RefreshFeedTest, PictureChangedUnderItsAddressIsShownChangedAfterTheNextRefresh)
{
    const QByteArray monday = "Mon, 14 Dec 2026 10:00:00 GMT", tuesday = "Tue, 15 Dec 2026 10:00:00 GMT";
    const struct { const char* name; QByteArray etags[2]; QByteArray dates[2]; } cases[] = {
        {"ETag", {"\"a\"", "\"b\""}, {}},
        {"Last-Modified", {}, {monday, tuesday}},
        {"no validator", {}, {}},
    };
    int feeds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = "/changing-" + QString::number(feeds) + ".jpg";
        const auto serveNextFeed = [&] {
            serveFeed(test::FeedBytes({{"Slika", pic(qPrintable(path))}}, "Novice " + QByteArray::number(++feeds)));
        };
        const bool validated = !c.etags[0].isEmpty() || !c.dates[0].isEmpty();
        Route before = Picture(Qt::red, c.etags[0]);
        before.lastModified = c.dates[0];
        server_.setRoute(path, before);
        serveNextFeed();
        refresh();
        ASSERT_TRUE(SameColour(pictureColour("Slika"), Qt::red));

        Route after = Picture(Qt::green, c.etags[1]);
        after.lastModified = c.dates[1];
        server_.setRoute(path, after);
        serveNextFeed();
        refresh();
        EXPECT_TRUE(SameColour(pictureColour("Slika"), Qt::green));
        const test::ReceivedRequest asked = server_.received().back();
        EXPECT_EQ(asked.path, path);
        EXPECT_EQ(asked.headers.value("if-none-match"), c.etags[0]);
        EXPECT_EQ(asked.headers.value("if-modified-since"), c.dates[0]);
        EXPECT_EQ(asked.answered, 200);

        serveNextFeed();
        refresh();
        EXPECT_TRUE(SameColour(pictureColour("Slika"), Qt::green));
        EXPECT_EQ(server_.requestCount(path), 3);
        EXPECT_EQ(server_.answeredCount(path, 304), validated ? 1 : 0);
    }
}

// A picture fresh by its Cache-Control is not asked about until its max-age
// has passed; one the server says not to store is downloaded whole again.
TEST_P(RefreshFeedTest, CacheControlDecidesWhetherAKeptPictureIsAskedAbout)
{
    const struct { const char* name; QByteArray cacheControl; int minutesLater; int requests; int notModified; } cases[] = {
        {"fresh for ten minutes", "max-age=600", 5, 1, 0},
        {"stale after ten minutes", "max-age=600", 11, 2, 1},
        {"no-cache", "no-cache", 0, 2, 1},
        {"no-store", "max-age=600, no-store", 0, 2, 0},
    };
    int feeds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = "/cc-" + QString::number(feeds) + ".jpg";
        Route picture = Picture(Qt::red, "\"cc\"");
        picture.headers.push_back({"Cache-Control", c.cacheControl});
        server_.setRoute(path, picture);
        serveFeed(test::FeedBytes({{"Slika", pic(qPrintable(path))}}, "Novice " + QByteArray::number(++feeds)));
        refresh();
        clock_.advanceMinutes(c.minutesLater);
        serveFeed(test::FeedBytes({{"Slika", pic(qPrintable(path))}, {"Druga", {}}}, "Novice " + QByteArray::number(++feeds)));
        refresh();

        EXPECT_TRUE(SameColour(pictureColour("Slika"), Qt::red));
        EXPECT_EQ(server_.requestCount(path), c.requests);
        EXPECT_EQ(server_.answeredCount(path, 304), c.notModified);
    }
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
    // Downloaded once; asked about once more for both items that show it.
    EXPECT_EQ(server_.requestCount("/green.jpg"), 2);
    EXPECT_EQ(server_.answeredCount("/green.jpg", 200), 1);
}

// The fill shows an item only when the pictures of the items before it are
// filed, as a plain loop shows the item whose picture it downloads.
TEST_P(RefreshFeedTest, ProgressFollowsThePicturesFiled)
{
    Route slow = Picture(Qt::yellow);
    slow.delayMs = 500;
    server_.setRoute("/slow.jpg", slow);
    serveFeed(test::FeedBytes({{"Prva", pic("/slow.jpg")}, {"Druga", pic("/green.jpg")}, {"Tretja", pic("/blue.jpg")}}));
    QList<int> filedAtFill;
    view_.onFill = [&] { filedAtFill << state_.news.Pictures.count(); };
    refresh();
    EXPECT_EQ(filedAtFill, QList<int>({0, 1, 2}));
    EXPECT_EQ(state_.news.Pictures.count(), 3);
    EXPECT_FALSE(view_.panelVisible);
}

// A picture server that drips for hours: the refresh ends by its deadline
// with what arrived, and the next one, the feed unchanged, fetches the rest.
TEST_P(RefreshFeedTest, RefreshEndsByItsDeadlineAndTheNextFetchesTheRest)
{
    limits_.deadlineMs = 1500;
    Route drip = Picture(Qt::yellow, "\"yellow\"");
    drip.body += QByteArray(20000, ' ');  // after the end marker: four bytes a second take hours
    drip.behaviour = Behaviour::Drip;
    drip.dripMs = 250;
    server_.setRoute("/drip.jpg", drip);
    serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Kaplja", pic("/drip.jpg")}, {"Druga", pic("/green.jpg")}}));
    QElapsedTimer took;
    took.start();
    refresh();
    EXPECT_TRUE(test::WithinMs("refresh past a dripping picture", took.elapsed(), limits_.deadlineMs + 1000));
    EXPECT_EQ(storedTitles(), QStringList({"Prva", "Kaplja", "Druga"}));
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    EXPECT_FALSE(state_.news.Pictures.contains("Kaplja"));
    // Side by side the last picture came in time; one after another it had not started.
    EXPECT_EQ(state_.news.Pictures.contains("Druga"), GetParam() > 0);
    EXPECT_FALSE(view_.panelVisible);
    // The download cut short lets go of its file soon after.
    EXPECT_TRUE(test::RunEventsUntil([] { return TrackedTempFileCount() == 0; }, 2000));

    server_.setRoute("/drip.jpg", Picture(Qt::yellow, "\"yellow\""));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Prva", "Kaplja", "Druga"}));
    EXPECT_TRUE(SameColour(pictureColour("Kaplja"), Qt::yellow));
    EXPECT_TRUE(SameColour(pictureColour("Druga"), Qt::green));
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304), 1) << "the picture that came is kept";
    EXPECT_EQ(server_.requestCount("/feed.xml"), 2);

    // Nothing is left for later now: the same feed again changes nothing.
    const int requests = int(server_.requests().size());
    refresh();
    EXPECT_EQ(server_.requests().size(), requests + 1);
}

// A feed that drips past the deadline is a feed that could not be
// downloaded: the offline item, in the deadline's time.
TEST_P(RefreshFeedTest, FeedThatDripsPastTheDeadlineEndsOffline)
{
    limits_.deadlineMs = 1000;
    Route feed = Route::ok(test::FeedBytes({{"Prva", pic("/red.jpg")}}), "application/rss+xml");
    feed.behaviour = Behaviour::Drip;
    feed.dripMs = 250;
    server_.setRoute("/feed.xml", feed);
    QElapsedTimer took;
    took.start();
    refresh();
    EXPECT_TRUE(test::WithinMs("refresh of a dripping feed", took.elapsed(), limits_.deadlineMs + 1000));
    EXPECT_EQ(storedTitles(), QStringList({kOffline}));
    EXPECT_EQ(server_.requestCount("/red.jpg"), 0);
    EXPECT_TRUE(test::RunEventsUntil([] { return TrackedTempFileCount() == 0; }, 2000));
}

// Past its number of downloads a refresh stores the items without the
// pictures left; the next one, the feed unchanged, fetches those.
TEST_P(RefreshFeedTest, PicturesPastTheDownloadLimitComeWithTheNextRefresh)
{
    limits_.maxPictureDownloads = 2;
    serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}, {"Tretja", pic("/blue.jpg")}}));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Prva", "Druga", "Tretja"}));
    EXPECT_EQ(state_.news.Pictures.count(), 2);
    EXPECT_EQ(server_.requestCount("/blue.jpg"), 0);

    refresh();
    EXPECT_EQ(state_.news.Pictures.count(), 3);
    EXPECT_TRUE(SameColour(pictureColour("Tretja"), Qt::blue));
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304) + server_.answeredCount("/green.jpg", 304), 2);
}

// Past the memory budget, in pictures or in bytes, items show the empty
// frame for good: the next refresh of the same feed asks for nothing.
TEST_P(RefreshFeedTest, PicturesPastTheMemoryBudgetAreNeverFetched)
{
    const qint64 pictureBytes = qint64(kShownPictureSize.width()) * kShownPictureSize.height() * 4;
    const struct { const char* name; RefreshLimits limits; } cases[] = {
        {"two pictures", {.maxPicturesHeld = 2}},
        {"bytes of two and a half", {.maxPictureBytes = pictureBytes * 5 / 2}},
    };
    int feeds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cycle_.reset();
        limits_ = c.limits;
        serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}, {"Tretja", pic("/blue.jpg")}},
                                  "Novice " + QByteArray::number(++feeds)));
        const int blueAsked = server_.requestCount("/blue.jpg");
        refresh();
        EXPECT_EQ(state_.news.Pictures.count(), 2);
        EXPECT_FALSE(state_.news.Pictures.contains("Tretja"));
        const int requests = int(server_.requests().size());
        refresh();
        EXPECT_EQ(server_.requests().size(), requests + 1) << "only the feed";
        EXPECT_EQ(server_.requestCount("/blue.jpg"), blueAsked);
    }
}

// With the budget full, the last feed's pictures make room for the new
// feed's from the old feed's end, where its dropped items were: a kept
// item further up is still asked about, not downloaded again.
TEST_P(RefreshFeedTest, FullBudgetLetsGoOfTheOldFeedsEndFirst)
{
    limits_.maxPicturesHeld = 2;
    serveFeed(test::FeedBytes({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}}));
    refresh();
    serveFeed(test::FeedBytes({{"Nova", pic("/blue.jpg")}, {"Prva", pic("/red.jpg")}}));
    refresh();
    EXPECT_EQ(state_.news.Pictures.count(), 2);
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304), 1);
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

// "Link" holds a site's address: the saver's fetcher reads the feed its page
// announces, and the feed's relative addresses resolve against the feed's
// own address, not the site's. Later refreshes ask the feed alone.
TEST_P(RefreshFeedTest, SiteAddressReadsTheAnnouncedFeedRelativeToItself)
{
    server_.setRoute("/", Route::ok("<html><head><link rel=\"alternate\" type=\"application/rss+xml\""
                                    " href=\"/blog/vir.xml\"></head><body></body></html>",
                                    "text/html"));
    server_.setRoute("/blog/vir.xml", Route::ok(test::FeedBytes({{"Prva", "rdeca.jpg"}}), "application/rss+xml"));
    server_.setRoute("/blog/rdeca.jpg", Picture(Qt::red));
    state_.settings.FeedUrl = server_.url("/");
    FeedFindingFetcher finding(fetcher_, state_.settings.FeedUrl);
    feedFetcher_ = &finding;
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Prva"}));
    EXPECT_TRUE(SameColour(pictureColour("Prva"), Qt::red));
    EXPECT_EQ(server_.requestCount("/blog/rdeca.jpg"), 1);

    refresh();
    EXPECT_EQ(server_.requestCount("/"), 1);
    EXPECT_EQ(server_.requestCount("/blog/vir.xml"), 2);
    EXPECT_EQ(storedTitles(), QStringList({"Prva"}));
    cycle_.reset();  // before the fetcher it uses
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

// Downloads side by side on more workers than the machine has cores, every
// temporary name drawn alike (a held clock, a generator that repeats
// itself): each picture still gets a file of its own. Two jobs once wrote
// into one name and one picture was lost, on a two-core machine by chance.
TEST(RefreshFeedRecord, PictureLostWhenTwoDownloadsDrewOneTempName)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    const int workers = int(std::max(2u, std::thread::hardware_concurrency())) + 2;
    QList<test::FeedItem> items;
    for (int i = 0; i < workers * 2; ++i) {
        const QString path = QStringLiteral("/p%1.jpg").arg(i);
        Route picture = Route::ok(test::JpegBytes(QColor::fromHsv(i * 20 % 360, 255, 255)), "image/jpeg");
        picture.delayMs = 100;  // so that every worker's download overlaps the others'
        server.setRoute(path, picture);
        items.push_back({"Novica " + QByteArray::number(i), server.url(path).toLatin1()});
    }
    server.setRoute("/feed.xml", Route::ok(test::FeedBytes(items), "application/rss+xml"));
    SaverState state = StateIn(temp);
    state.settings.FeedUrl = server.url("/feed.xml");
    test::RecordingView view;
    FakeClock clock;
    ScriptedRandom random{{0.5}};
    CurlFetcher fetcher;
    RefreshFeed cycle(state, view, clock, random, fetcher);
    cycle.setWorkers({[] { return std::make_unique<CurlFetcher>(); }, workers});
    cycle.start();
    ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle.isRunning(); })) << "the cycle never ended";
    EXPECT_EQ(state.news.Items.size(), items.size());
    EXPECT_EQ(state.news.Pictures.count(), items.size());
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
    EXPECT_EQ(TrackedTempFileCount(), 0);
}

// A feed whose body could not be read whole leaves no validators behind: the
// next refresh gets the body again instead of a 304 that would keep the
// stores empty until the portal changes its feed.
TEST(RefreshFeedRecord, FeedNotReadWholeIsDownloadedAgainNextTime)
{
    QTemporaryDir temp;
    SaverState state = StateIn(temp);
    // Answers as a server with validators; its file can be taken away before it is read.
    struct PortalFeed final : Fetcher {
        QByteArray tag = "\"v1\"";
        QByteArray body = test::FeedBytes({{"Prva", {}}, {"Druga", {}}});
        bool lostBeforeRead = false;
        QList<FetchValidators> sent;
        bool downloadToFile(const QString& address, const QString& file) override
        {
            return fetch(address, file, {}).outcome == FetchOutcome::Stored;
        }
        FetchResult fetch(const QString&, const QString& file, const FetchValidators& send) override
        {
            sent << send;
            if (send.etag == tag)
                return {FetchOutcome::NotModified, send};
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size())
                return {};
            f.close();
            if (lostBeforeRead)
                f.remove();
            return {FetchOutcome::Stored, {tag, {}}};
        }
    } portal;
    test::RecordingView view;
    FakeClock clock;
    ScriptedRandom random;
    RefreshFeed cycle(state, view, clock, random, portal);
    const auto refresh = [&] {
        cycle.start();
        ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle.isRunning(); })) << "the cycle never ended";
    };

    refresh();
    ASSERT_EQ(state.news.Items.size(), 2);
    portal.tag = "\"v2\"";
    portal.body = test::FeedBytes({{"Prva", {}}, {"Druga", {}}, {"Tretja", {}}});
    portal.lostBeforeRead = true;
    refresh();
    EXPECT_EQ(portal.sent.value(1).etag, "\"v1\"");
    EXPECT_TRUE(state.news.Items.isEmpty());

    portal.lostBeforeRead = false;
    refresh();
    EXPECT_TRUE(portal.sent.value(2).isEmpty());
    EXPECT_EQ(state.news.Items.size(), 3);
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
}

// Far more items than any real feed: the rest of the text is left out, so
// the stores and the slideshow's count stay bounded by the limit; for the
// portal's items and for entries the reader marks as items alike.
struct HugeFeed {
    const char* name;
    QByteArray head, itemOpen, itemClose, tail;  // an item is itemOpen, its number, itemClose
};

void PrintTo(const HugeFeed& form, std::ostream* os) { *os << form.name; }

class RefreshFeedCap : public ::testing::TestWithParam<HugeFeed> {};

TEST_P(RefreshFeedCap, ItemsBeyondTenThousandAreLeftOut)
{
    const HugeFeed& form = GetParam();
    QTemporaryDir temp;
    SaverState state = StateIn(temp);
    test::MapFetcher fetcher;
    QByteArray feed = form.head;
    for (int i = 1; i <= 10005; ++i)
        feed += form.itemOpen + QByteArray::number(i) + form.itemClose;
    fetcher.bodies["feed"] = feed + form.tail;

    RunCycle(state, fetcher);
    ASSERT_EQ(state.news.Items.size(), 10000);
    EXPECT_EQ(SegmentCount(state.news.FeedText, "<item>"), 10001);
    NewsRecord last;
    UnpackRecord(last, state.news.Items.last());
    EXPECT_EQ(TrimSpaces(last.Title()), "N10000");
    EXPECT_EQ(fetcher.requests, QStringList{"feed"}) << "items without a picture fetch nothing";
}

INSTANTIATE_TEST_SUITE_P(
    RefreshFeedRecord, RefreshFeedCap,
    ::testing::Values(HugeFeed{"RssItems", "<rss><channel><title>Velik</title>", "<item><title>N", "</title></item>",
                               "</channel></rss>"},
                      HugeFeed{"AtomEntries", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Velik</title>",
                               "<entry><title>N", "</title></entry>", "</feed>"}),
    [](const auto& info) { return std::string(info.param.name); });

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
