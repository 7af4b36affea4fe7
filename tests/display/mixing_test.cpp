// Several feeds on the cards: the mixing order as a pure function, and the
// scheduler taking items from each feed in turn against the loopback server.
#include "controls.h"
#include "event_wait.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "test_platform.h"

#include "display/main_frm.h"
#include "display/news_card.h"
#include "display/scheduler.h"
#include "feed/fetch/download.h"
#include "feed/saver_state.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::Route;
using test::TestPlatform;

TEST(NextSource, TakesEachFeedWithItemsInTurn)
{
    const struct {
        const char* name;
        QList<int> shown;
        int last;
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
    for (int card = 0; card < 100; ++card)
        ++picks[last = NextSource({100, 3, 0}, last)];
    EXPECT_EQ(picks, QList<int>({50, 50, 0}));
}

class MixingTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(server_.start());
        state_.TempDir = temp_.path() + '/';
        state_.settings.FeedUrl = server_.url("/a.xml");
        state_.settings.ExtraFeedUrls = {server_.url("/b.xml"), server_.url("/c.xml")};
        state_.settings.ChangeSeconds = 20;
        state_.settings.RefreshMinutes = 99;
        serve("/b.xml", "B", 3);
    }
    void serve(const QString& path, const QByteArray& name, int items)
    {
        QList<test::FeedItem> list;
        for (int i = 1; i <= items; ++i)
            list.append({name + QByteArray::number(i), {}});
        server_.setRoute(path, Route::ok(test::FeedBytes(list, "Vir " + name), "application/rss+xml"));
    }

    QTemporaryDir temp_;
    test::TestHttpServer server_;
    SaverState state_;
    FakeClock clock_;
    ScriptedRandom random_{{0.11, 0.52, 0.93, 0.37, 0.74}};
    CurlFetcher fetcher_;
};

// The cards take their items from every feed in turn: a feed of 3 items is
// not drowned by one of 100, an empty one is passed over, and within a feed
// the pick is the random one.
TEST_P(MixingTest, CardsTakeItemsFromEveryFeedInTurn)
{
    serve("/a.xml", "A", 100);
    serve("/c.xml", "C", 0);
    TestPlatform platform;
    MainFrm main(state_, platform.platform);
    main.resize(800, 600);
    test::Child<QTimer>(main, "Timer1").stop();
    Scheduler scheduler(state_, main, clock_, random_, fetcher_);
    if (GetParam() > 0)
        scheduler.setDownloadWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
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
    EXPECT_EQ(feeds.count("B"), 4) << feeds.join(' ').toStdString();
    for (int i = 1; i < feeds.size(); ++i)
        EXPECT_NE(feeds[i], feeds[i - 1]) << feeds.join(' ').toStdString();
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

// The footer's prompt names the site of the feed whose item the card shows.
TEST_P(MixingTest, ThePromptNamesTheSiteOfTheCardsOwnFeed)
{
    serve("/a.xml", "A", 2);
    QString second = server_.url("/b.xml");
    second.replace("127.0.0.1", "localhost");
    state_.settings.ExtraFeedUrls = {second};
    TestPlatform platform;
    MainFrm main(state_, platform.platform);
    main.resize(800, 600);
    test::Child<QTimer>(main, "Timer1").stop();
    Scheduler scheduler(state_, main, clock_, random_, fetcher_);
    scheduler.tick();
    ASSERT_TRUE(test::RunEventsUntil([&] { return !scheduler.refreshing(); }));
    QSet<QString> prompts;
    for (int change = 0; change < 4; ++change) {
        clock_.advanceSeconds(30);
        scheduler.tick();  // a change
        const QString title = test::Child<DesignLabel>(main, "Label1").text();
        clock_.advanceSeconds(15);
        scheduler.tick();  // the prompt
        prompts << title.left(1) + ": " + test::Child<TagLabel>(main, "Label3").text();
    }
    EXPECT_EQ(prompts, QSet<QString>({"A: več na 127.0.0.1   [pritisni presledek]",
                                      "B: več na localhost   [pritisni presledek]"}));
}

INSTANTIATE_TEST_SUITE_P(PictureWorkers, MixingTest, ::testing::Values(0, 3),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

}  // namespace
}  // namespace vs
