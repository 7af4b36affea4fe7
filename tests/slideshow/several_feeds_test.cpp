// Several feeds at once: the chosen one and the user's further feeds, each
// in its own part of the stores, refreshed side by side against the
// loopback server, and the slideshow taking items from each in turn.
#include "event_wait.h"
#include "slideshow_fixture.h"
#include "test_http_server.h"
#include "test_platform.h"

#include "controls.h"

#include "display/main_frm.h"
#include "display/news_card.h"
#include "display/scheduler.h"
#include "feed/fetch/download.h"
#include "feed/fetch/temp_registry.h"
#include "feed/read/news_record.h"
#include "feed/read/text_scan.h"
#include "feed/refresh_feed.h"
#include "feed/saver_state.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::Route;
using test::TestPlatform;

// Title of the item shown when no feed can be downloaded; the tests look for it among the card
// titles.
const QString kOffline = QStringLiteral("Ni povezave z internetom");

// Each case gives the items every feed can show, the feed of the last card and the feed expected
// next. In {0, 3, 5} after feed 2 the turn goes round past feed 0, which has nothing, to feed 1.
TEST(NextSource, TakesEachFeedWithItemsInTurn)
{
    const struct {
        const char* name;
        QList<int> shown;
        // -1 before the first card. It may also lie past the end of the list, as 5 does with two
        // feeds.
        int last;
        // -1 when no feed has anything to show.
        int next;
    } cases[] = {
        {"the first card", {100, 3, 0}, -1, 0},
        {"after the large one, the small one", {100, 3, 0}, 0, 1},
        {"an empty one is passed over", {100, 3, 0}, 1, 0},
        {"a failing one with nothing is passed over", {0, 3, 5}, 1, 2},
        {"round again", {0, 3, 5}, 2, 1},
        {"one alone", {0, 0, 7}, 2, 2},
        {"none at all", {0, 0, 0}, 1, -1},
        {"fewer feeds than the last one", {4, 4}, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextSource(c.shown, c.last), c.next) << c.name;
    // Over many cards each of 100, 3 and 0 items: the two with items alike.
    QList<int> picks(3, 0);
    int last = -1;
    // Each pick becomes the last one of the next call, so the turns run 0, 1, 0, 1 and a hundred
    // cards give 50 to each of the two feeds, however unequal their sizes.
    for (int card = 0; card < 100; ++card)
        ++picks[last = NextSource({100, 3, 0}, last)];
    EXPECT_EQ(picks, QList<int>({50, 50, 0}));
}

// An item with nothing but a title, put both into the packed record and into the card text, where
// Titles() reads it back.
PreparedItem Item(const QString& title)
{
    NewsRecord record;
    record.setTitle(title);
    return {PackRecord(record), title, {}, {title, {}, {}}};
}

// Card titles in store order. Comparing the whole list checks the order of the feeds' parts as
// well as what is in them.
QStringList Titles(const NewsStore& news)
{
    QStringList titles;
    for (const CardText& card : news.Cards)
        titles << card.title;
    return titles;
}

// Each feed's part is replaced on its own; the others keep their items,
// their places follow, and equal titles of two feeds keep two pictures.
TEST(NewsSources, EachFeedsPartIsTakenInAlone)
{
    NewsStore news;
    news.Sources.resize(3);
    for (int k : {0, 1, 2}) {
        news.BeginTakeIn(k, "text " + QString::number(k), 3);
        for (const QString& t : {QStringLiteral("A%1").arg(k), QStringLiteral("B%1").arg(k)}) {
            news.StoreFor(k, Item(t));
            // Both items of a feed bring the same picture title, so only the first call has to
            // return true; for the B item any result passes, but the call is still made.
            EXPECT_TRUE(news.AddPictureFor(k, "Ista", QImage(1, 1, QImage::Format_RGB32)) || t.startsWith('B'));
        }
        news.MarkReady(k);
        // Two items are stored by now, yet only one counts as shown. The second counts once
        // EndTakeIn() has run, which is why the total below is 6.
        EXPECT_EQ(news.Sources[k].shown(), 1) << "while taken in: the ready ones";
        news.EndTakeIn(k);
    }
    EXPECT_EQ(Titles(news), QStringList({"A0", "B0", "A1", "B1", "A2", "B2"}));
    EXPECT_EQ(news.Pictures.count(), 3) << "one title, three feeds";
    EXPECT_EQ(news.ShownItems(), 6);

    // Beginning again empties feed 1's part at once, its picture included, before any new item is
    // stored: 6 items become 4 and 3 pictures become 2.
    news.BeginTakeIn(1, "new text", 4);
    EXPECT_EQ(Titles(news), QStringList({"A0", "B0", "A2", "B2"}));
    EXPECT_EQ(news.Pictures.count(), 2);
    EXPECT_FALSE(news.Pictures.contains(NewsStore::PictureKey(1, "Ista")));
    EXPECT_EQ(news.ShownItems(), 4);
    // Three items where there were two, so the part after it has to move: feed 2 now starts at 2 +
    // 3 = 5 instead of 4.
    for (const char* t : {"C1", "D1", "E1"})
        news.StoreFor(1, Item(t));
    news.EndTakeIn(1);
    EXPECT_EQ(Titles(news), QStringList({"A0", "B0", "C1", "D1", "E1", "A2", "B2"}));
    EXPECT_EQ(news.Sources[2].first, 5);
    EXPECT_EQ(news.TextOf(1), "new text");
    // Positions 0 and 1 belong to feed 0, 2 to 4 to feed 1, and 5 and 6 to feed 2; 4 is the last
    // place before a boundary.
    EXPECT_EQ(news.SourceAt(4), 1);
    EXPECT_EQ(news.SourceAt(6), 2);
    EXPECT_EQ(news.PagedItems(), 7);
    EXPECT_TRUE(news.Pictures.contains("Ista")) << "the first feed's keys are its titles, as with one feed";
}

// Three feeds of 5, 3 and 2 items on the loopback server. The parameter is the number of download
// workers; at 0 none are set and the cycle has only fetcher_.
class SeveralFeedsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(server_.start());
        state_.TempDir = temp_.path() + '/';
        // The chosen feed is source 0 and the further ones follow in list order, so /b.xml is 1
        // and /c.xml is 2 in Sources and in PictureKey().
        state_.settings.FeedUrl = server_.url("/a.xml");
        state_.settings.ExtraFeedUrls = {server_.url("/b.xml"), server_.url("/c.xml")};
        serve("/a.xml", "A", 5);
        serve("/b.xml", "B", 3);
        serve("/c.xml", "C", 2);
    }
    void TearDown() override
    {
        // The cycle goes first, so that the checks see what is left behind once it has ended.
        cycle_.reset();
        EXPECT_EQ(test::FilesIn(temp_.path()), QStringList());
        EXPECT_EQ(TrackedTempFileCount(), 0);
    }

    // Items are titled by the feed's name and a number from 1, each with a picture of its own.
    // Serving a path again replaces its feed, and the delay holds back only the feed itself, not
    // its pictures.
    void serve(const QString& path, const QByteArray& name, int items, int delayMs = 0)
    {
        QList<test::FeedItem> list;
        for (int i = 1; i <= items; ++i) {
            const QString picture = QStringLiteral("/%1%2.jpg").arg(QString::fromLatin1(name)).arg(i);
            server_.setRoute(picture, Route::ok(test::JpegBytes(QColor::fromHsv(i * 30, 200, 200)), "image/jpeg"));
            list.append({name + QByteArray::number(i), server_.url(picture).toLatin1()});
        }
        Route feed = Route::ok(test::FeedBytes(list, "Vir " + name), "application/rss+xml");
        feed.delayMs = delayMs;
        server_.setRoute(path, feed);
    }
    // Runs one refresh to its end. The cycle is made by the first call and kept for later ones, so
    // limits_ must be changed before that first call to have an effect.
    void refresh()
    {
        if (!cycle_) {
            cycle_ = std::make_unique<RefreshFeed>(state_, view_, clock_, random_, fetcher_);
            cycle_->setLimits(limits_);
            if (GetParam() > 0)
                cycle_->setWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
        }
        cycle_->start();
        ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle_->isRunning(); })) << "the cycle never ended";
    }
    QStringList titles() const { return Titles(state_.news); }

    QTemporaryDir temp_;
    test::TestHttpServer server_;
    SaverState state_;
    test::RecordingView view_;
    FakeClock clock_;
    ScriptedRandom random_{{0.11, 0.52, 0.93, 0.37, 0.74}};
    CurlFetcher fetcher_;
    RefreshLimits limits_;
    // Declared last, so it is destroyed before the members it was built with.
    std::unique_ptr<RefreshFeed> cycle_;
};

TEST_P(SeveralFeedsTest, EveryFeedFillsItsOwnPartWithItsPictures)
{
    refresh();
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3", "C1", "C2"}));
    ASSERT_EQ(state_.news.Sources.size(), 3);
    // Right after A's five items.
    EXPECT_EQ(state_.news.Sources[1].first, 5);
    EXPECT_EQ(state_.news.Sources[2].count, 2);
    EXPECT_EQ(state_.news.Pictures.count(), 10);
    EXPECT_TRUE(state_.news.Pictures.contains(NewsStore::PictureKey(1, "B2")));
    EXPECT_FALSE(cycle_->feedFailed());
    EXPECT_TRUE(cycle_->hasNews());
}

// One feed that fails keeps what it had and holds no other; only when none
// can be downloaded does the offline item come, among the news on show, and
// it goes with the next feed that works.
TEST_P(SeveralFeedsTest, ADeadFeedBringsNoOfflineItemUntilAllAre)
{
    // Feed B fails from the very first refresh, so it has no earlier items to keep; A and C fail
    // only later and do.
    server_.setRoute("/b.xml", Route::withStatus(503));
    refresh();
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "C1", "C2"}));
    EXPECT_FALSE(cycle_->feedFailed());
    for (const char* path : {"/a.xml", "/c.xml"})
        server_.setRoute(path, Route::withStatus(503));
    std::vector<int> offlineAt;
    // Possible only after a refresh, which is what makes the cycle.
    QObject::connect(cycle_.get(), &RefreshFeed::offlineAmongNews, [&](int at) { offlineAt.push_back(at); });
    clock_.advanceMinutes(20);
    refresh();
    EXPECT_TRUE(cycle_->feedFailed());
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "C1", "C2", kOffline}));
    // The position counts from 1: after seven news items the offline one is the eighth.
    EXPECT_EQ(offlineAt, std::vector<int>{8});
    // The offline item has a source of its own, added after the feeds' three.
    EXPECT_TRUE(state_.news.Sources.back().offline);
    refresh();  // still away: once is enough
    EXPECT_EQ(titles().count(kOffline), 1);

    // Only B answers again. A and C still fail and show what the first refresh brought, yet one
    // working feed is enough to take the offline item away.
    serve("/b.xml", "B", 3);
    refresh();
    EXPECT_FALSE(cycle_->feedFailed());
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3", "C1", "C2"}));
    EXPECT_FALSE(state_.news.Sources.back().offline);
}

TEST_P(SeveralFeedsTest, NoFeedAtAllShowsTheOfflineItemAlone)
{
    for (const char* path : {"/a.xml", "/b.xml", "/c.xml"})
        server_.setRoute(path, Route::withStatus(503));
    refresh();
    EXPECT_EQ(titles(), QStringList({kOffline}));
    // The offline item counts as shown, but not as news.
    EXPECT_EQ(state_.news.ShownItems(), 1);
    EXPECT_FALSE(cycle_->hasNews());
}

// A feed that is slow to answer holds none of the others: theirs are in and
// ready while it is still asked for.
TEST_P(SeveralFeedsTest, ASlowFeedHoldsNoneOfTheOthers)
{
    serve("/a.xml", "A", 5, 3000);
    // Built here because refresh() returns only when the cycle has ended, and this test has to
    // look at the stores midway.
    cycle_ = std::make_unique<RefreshFeed>(state_, view_, clock_, random_, fetcher_);
    if (GetParam() > 0)
        cycle_->setWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
    cycle_->start();
    // Without workers only the end result is checked. With them, the 3 + 2 items of B and C must
    // be ready while A's answer is still held back.
    if (GetParam() > 0) {
        ASSERT_TRUE(test::RunEventsUntil([&] { return state_.news.ShownItems() == 5; }));
        EXPECT_TRUE(cycle_->isRunning());
        EXPECT_EQ(titles(), QStringList({"B1", "B2", "B3", "C1", "C2"}));
    }
    ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle_->isRunning(); }));
    EXPECT_EQ(titles().size(), 10);
}

// The saver's bounds cover all feeds together, shared equally.
TEST_P(SeveralFeedsTest, TheItemsAndPicturesHeldAreSharedEqually)
{
    // Over three feeds this makes 6 / 3 = 2 items and 3 / 3 = 1 picture each, and the picture goes
    // to the feed's first item.
    limits_.maxItems = 6;
    limits_.maxPicturesHeld = 3;
    refresh();
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "B1", "B2", "C1", "C2"}));
    EXPECT_EQ(state_.news.Pictures.count(), 3) << "one each";
    for (const char* title : {"A1"})
        EXPECT_TRUE(state_.news.Pictures.contains(title));
    EXPECT_TRUE(state_.news.Pictures.contains(NewsStore::PictureKey(1, "B1")));
    EXPECT_TRUE(state_.news.Pictures.contains(NewsStore::PictureKey(2, "C1")));
}

// The cards take their items from every feed in turn: a feed of 3 items is
// not drowned by one of 100, an empty one is passed over, and within a feed
// the pick is the random one.
TEST_P(SeveralFeedsTest, CardsTakeItemsFromEveryFeedInTurn)
{
    serve("/a.xml", "A", 100);
    serve("/c.xml", "C", 0);
    TestPlatform platform;
    MainFrm main(state_, platform.platform);
    main.resize(800, 600);
    // Stopped so that the window's own timer cannot act while events run; the cards change by the
    // ticks made here.
    test::Child<QTimer>(main, "Timer1").stop();
    Scheduler scheduler(state_, main, clock_, random_, fetcher_);
    if (GetParam() > 0)
        scheduler.setDownloadWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
    // The first tick starts the refresh; the changes are counted only after it is over.
    scheduler.tick();
    ASSERT_TRUE(test::RunEventsUntil([&] { return !scheduler.refreshing(); }));
    QStringList feeds;
    for (int change = 0; change < 8; ++change) {
        clock_.advanceSeconds(100);
        scheduler.tick();
        feeds << test::Child<DesignLabel>(main, "Label1").text().left(1);
    }
    // Which feed the first card came from depends on which was in first.
    EXPECT_EQ(feeds.count("A"), 4) << feeds.join(' ').toStdString();
    // Eight changes over two feeds with items make four each, whichever came first.
    EXPECT_EQ(feeds.count("B"), 4) << feeds.join(' ').toStdString();
    // The counts alone would also accept four A cards followed by four B cards; this asks for a
    // strict alternation.
    for (int i = 1; i < feeds.size(); ++i)
        EXPECT_NE(feeds[i], feeds[i - 1]) << feeds.join(' ').toStdString();
    // Some six of the next twelve cards come from A. More than two different titles rules out a
    // fixed pick, while leaving room for repeats.
    QSet<QString> aTitles;
    for (int change = 0; change < 12; ++change) {
        clock_.advanceSeconds(100);
        scheduler.tick();
        const QString title = test::Child<DesignLabel>(main, "Label1").text();
        if (title.startsWith('A'))
            aTitles << title;
    }
    EXPECT_GT(aTitles.size(), 2) << "random within the feed";
}

// Every test of the fixture runs twice, without workers and with three. The suffix may hold only
// letters, digits and underscores, as GoogleTest requires of test names.
INSTANTIATE_TEST_SUITE_P(PictureWorkers, SeveralFeedsTest, ::testing::Values(0, 3),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

}  // namespace
}  // namespace vs
