// Several feeds at once: the chosen one and the user's further feeds, each
// in its own part of the stores, refreshed side by side against the
// loopback server, sharing what the saver holds.
#include "refresh_fixture.h"

#include "feed/fetch/download.h"
#include "feed/fetch/temp_registry.h"
#include "feed/picture_budget.h"
#include "feed/read/news_record.h"
#include "feed/read/text_scan.h"
#include "feed/refresh_feed.h"
#include "feed/saver_state.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::Route;

const QString kOffline = QStringLiteral("Ni povezave z internetom");

PreparedItem Item(const QString& title)
{
    NewsRecord record;
    record.setTitle(title);
    return {PackRecord(record), title, {}, {title, {}, {}}};
}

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
            EXPECT_TRUE(news.AddPictureFor(k, "Ista", QImage(1, 1, QImage::Format_RGB32)) || t.startsWith('B'));
        }
        news.MarkReady(k);
        EXPECT_EQ(news.Sources[k].shown(), 1) << "while taken in: the ready ones";
        news.EndTakeIn(k);
    }
    EXPECT_EQ(Titles(news), QStringList({"A0", "B0", "A1", "B1", "A2", "B2"}));
    EXPECT_EQ(news.Pictures.count(), 3) << "one title, three feeds";
    EXPECT_EQ(news.ShownItems(), 6);

    news.BeginTakeIn(1, "new text", 4);
    EXPECT_EQ(Titles(news), QStringList({"A0", "B0", "A2", "B2"}));
    EXPECT_EQ(news.Pictures.count(), 2);
    EXPECT_FALSE(news.Pictures.contains(NewsStore::PictureKey(1, "Ista")));
    EXPECT_EQ(news.ShownItems(), 4);
    for (const char* t : {"C1", "D1", "E1"})
        news.StoreFor(1, Item(t));
    news.EndTakeIn(1);
    EXPECT_EQ(Titles(news), QStringList({"A0", "B0", "C1", "D1", "E1", "A2", "B2"}));
    EXPECT_EQ(news.Sources[2].first, 5);
    EXPECT_EQ(news.TextOf(1), "new text");
    EXPECT_EQ(news.SourceAt(4), 1);
    EXPECT_EQ(news.SourceAt(6), 2);
    EXPECT_EQ(news.PagedItems(), 7);
    EXPECT_TRUE(news.Pictures.contains("Ista")) << "the first feed's keys are its titles, as with one feed";
}

class SeveralFeedsTest : public test::RefreshFixture {
protected:
    void SetUp() override
    {
        RefreshFixture::SetUp();
        state_.settings.FeedUrl = server_.url("/a.xml");
        state_.settings.ExtraFeedUrls = {server_.url("/b.xml"), server_.url("/c.xml")};
        serve("/a.xml", "A", 5);
        serve("/b.xml", "B", 3);
        serve("/c.xml", "C", 2);
    }
    void TearDown() override
    {
        cycle_.reset();
        RefreshFixture::TearDown();
    }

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
    QStringList titles() const { return Titles(state_.news); }
};

TEST_P(SeveralFeedsTest, EveryFeedFillsItsOwnPartWithItsPictures)
{
    refresh();
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3", "C1", "C2"}));
    ASSERT_EQ(state_.news.Sources.size(), 3);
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
    server_.setRoute("/b.xml", Route::withStatus(503));
    refresh();
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "C1", "C2"}));
    EXPECT_FALSE(cycle_->feedFailed());
    for (const char* path : {"/a.xml", "/c.xml"})
        server_.setRoute(path, Route::withStatus(503));
    std::vector<int> offlineAt;
    QObject::connect(cycle_.get(), &RefreshFeed::offlineAmongNews, [&](int at) { offlineAt.push_back(at); });
    clock_.advanceMinutes(20);
    refresh();
    EXPECT_TRUE(cycle_->feedFailed());
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "C1", "C2", kOffline}));
    EXPECT_EQ(offlineAt, std::vector<int>{8});
    EXPECT_TRUE(state_.news.Sources.back().offline);
    refresh();  // still away: once is enough
    EXPECT_EQ(titles().count(kOffline), 1);

    serve("/b.xml", "B", 3);
    refresh();
    EXPECT_FALSE(cycle_->feedFailed());
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3", "C1", "C2"}));
    EXPECT_FALSE(state_.news.Sources.back().offline);
}

// A feed that failed is tried again soon, alone: the others are not asked
// again, and the usual refresh's clock stays where it was.
TEST_P(SeveralFeedsTest, ARetryAsksOnlyTheFeedsThatFailed)
{
    server_.setRoute("/b.xml", Route::withStatus(503));
    refresh();
    EXPECT_TRUE(cycle_->someFeedFailed());
    EXPECT_FALSE(cycle_->feedFailed());
    const LocalSeconds connected = state_.LastConnect;
    serve("/b.xml", "B", 3);
    clock_.advanceSeconds(15);
    cycle_->retryFailed();
    ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle_->isRunning(); }));
    EXPECT_EQ(server_.requestCount("/a.xml"), 1);
    EXPECT_EQ(server_.requestCount("/c.xml"), 1);
    EXPECT_EQ(server_.requestCount("/b.xml"), 2);
    EXPECT_FALSE(cycle_->someFeedFailed());
    EXPECT_EQ(state_.LastConnect, connected);
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3", "C1", "C2"}));
}

TEST_P(SeveralFeedsTest, NoFeedAtAllShowsTheOfflineItemAlone)
{
    for (const char* path : {"/a.xml", "/b.xml", "/c.xml"})
        server_.setRoute(path, Route::withStatus(503));
    refresh();
    EXPECT_EQ(titles(), QStringList({kOffline}));
    EXPECT_EQ(state_.news.ShownItems(), 1);
    EXPECT_FALSE(cycle_->hasNews());
}

// A feed that is slow to answer holds none of the others: theirs are in and
// ready while it is still asked for.
TEST_P(SeveralFeedsTest, ASlowFeedHoldsNoneOfTheOthers)
{
    serve("/a.xml", "A", 5, 3000);
    cycle_ = std::make_unique<RefreshFeed>(state_, view_, clock_, random_, fetcher_);
    if (GetParam() > 0)
        cycle_->setWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
    cycle_->start();
    if (GetParam() > 0) {
        ASSERT_TRUE(test::RunEventsUntil([&] { return state_.news.ShownItems() == 5; }));
        EXPECT_TRUE(cycle_->isRunning());
        EXPECT_EQ(titles(), QStringList({"B1", "B2", "B3", "C1", "C2"}));
    }
    ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle_->isRunning(); }));
    EXPECT_EQ(titles().size(), 10);
}

// The saver's bounds cover all feeds together: the items are shared
// equally, and each feed's share of the pictures is its own.
TEST_P(SeveralFeedsTest, TheItemsAndPicturesHeldAreSharedAmongTheFeeds)
{
    limits_.maxItems = 6;
    limits_.maxPicturesHeld = 3;
    refresh();
    EXPECT_EQ(titles(), QStringList({"A1", "A2", "B1", "B2", "C1", "C2"}));
    EXPECT_EQ(state_.news.Pictures.count(), 3);
    EXPECT_TRUE(state_.news.Pictures.contains("A1"));
    EXPECT_TRUE(state_.news.Pictures.contains(NewsStore::PictureKey(1, "B1")));
    EXPECT_TRUE(state_.news.Pictures.contains(NewsStore::PictureKey(2, "C1")));
}

// Shares of the pictures held: each feed is sure of its equal share, takes
// more where the others leave theirs unused once they are in, and all
// together never hold more than the whole.
TEST(PictureBudget, EachFeedHasItsShareAndTheRestGoesToWhoeverNeedsIt)
{
    using Answer = PictureBudget::Answer;
    PictureBudget budget;
    budget.reset(10, 3);  // shares of 3
    budget.refreshStarts();
    budget.begin(0);
    int a = 0;
    while (budget.mayTake(0) == Answer::Yes) {
        budget.take(0);
        ++a;
    }
    EXPECT_EQ(a, 4) << "its 3, and the 1 of 10 no share holds";
    EXPECT_EQ(budget.mayTake(0), Answer::SetAside);
    budget.begin(1);
    budget.setItems(1, 1);  // b has one item: the rest of its share is free
    EXPECT_EQ(budget.mayTake(0), Answer::Yes);
    budget.take(0);
    ++a;
    budget.take(1);
    budget.end(1);
    while (budget.mayTake(0) == Answer::Yes) {
        budget.take(0);
        ++a;
    }
    EXPECT_EQ(a, 6) << "what b does not use; c's share stays set aside while it comes";
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(budget.mayTake(2), Answer::Yes);
        budget.take(2);
    }
    EXPECT_EQ(budget.mayTake(2), Answer::NoRoom);
    EXPECT_EQ(budget.mayTake(0), Answer::NoRoom);
    EXPECT_EQ(budget.held(0) + budget.held(1) + budget.held(2), 10);
    EXPECT_EQ(budget.mayStillTake(1), 0) << "the whole is held";
    budget.giveBack(0);
    EXPECT_EQ(budget.mayStillTake(1), 1);
    budget.begin(0);  // a's pictures go with its next take-in
    budget.end(2);
    EXPECT_EQ(budget.mayStillTake(0), 6) << "all that b and c leave";
    budget.refreshStarts();
    EXPECT_EQ(budget.mayStillTake(0), 6) << "b and c want as many as they had";

    PictureBudget one;
    one.reset(5, 1);
    one.refreshStarts();
    one.begin(0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(one.mayTake(0), Answer::Yes);
        one.take(0);
    }
    EXPECT_EQ(one.mayTake(0), Answer::NoRoom) << "one feed: its share is the whole";
}

INSTANTIATE_TEST_SUITE_P(PictureWorkers, SeveralFeedsTest, ::testing::Values(0, 3),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

}  // namespace
}  // namespace vs
