// The engine tick stepped on a held clock, with the real refresh cycle
// reading feeds from memory.
#include "controls.h"
#include "event_wait.h"
#include "feed_fixtures.h"
#include "held_fetcher.h"
#include "test_platform.h"

#include "display/dual_mon_frm.h"
#include "display/main_frm.h"
#include "display/news_card.h"
#include "display/scheduler.h"
#include "feed/saver_state.h"
#include "settings/settings_values.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace vs {
namespace {

enum class Did { Nothing, Refresh, Change, Prompt };

std::ostream& operator<<(std::ostream& os, Did d)
{
    const char* names[] = {"Nothing", "Refresh", "Change", "Prompt"};
    return os << names[int(d)];
}

const QColor kBlue(0x32, 0x6D, 0xB6);
const QString kSentinel = QStringLiteral("#untouched#");

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        state_.TempDir = temp_.path() + '/';
        state_.settings.RefreshMinutes = 99;
        state_.settings.ChangeSeconds = 20;
        state_.settings.FeedUrl = "feed";
        fetcher_.bodies["feed"] = test::FeedBytes({{"Prva", "1.jpg"}, {"Druga", "2.jpg"}, {"Tretja", "3.jpg"}});
        fetcher_.bodies["1.jpg"] = test::JpegBytes(Qt::red);
        main_ = std::make_unique<MainFrm>(state_, platform_);
        test::Child<QTimer>(*main_, "Timer1").stop();
        test::Child<QTimer>(*main_, "Timer2").stop();
        main_->resize(800, 600);
        scheduler_ = std::make_unique<Scheduler>(state_, *main_, clock_, random_, fetcher_);
    }

    void TearDown() override { EXPECT_EQ(test::FilesIn(temp_.path()), QStringList()); }

    int feedFetches() const { return int(fetcher_.requests.count("feed")); }
    NewsCard& card() { return test::Child<NewsCard>(*main_, "Picture1"); }

    // One tick, and what it did as seen from outside.
    Did tick()
    {
        const int fetches = feedFetches();
        test::Child<DesignLabel>(card(), "Label1").setText(kSentinel);
        test::Child<TagLabel>(card(), "Label3").setText(kSentinel);
        scheduler_->tick();
        EXPECT_TRUE(test::RunEventsUntil([&] { return !scheduler_->refreshing(); })) << "the refresh never ended";
        if (feedFetches() != fetches)
            return Did::Refresh;
        if (test::Child<DesignLabel>(card(), "Label1").text() != kSentinel)
            return Did::Change;
        return test::Child<TagLabel>(card(), "Label3").text() != kSentinel ? Did::Prompt : Did::Nothing;
    }

    // The start: the first tick refreshes, and the first card comes with
    // the feed's first item, within the refresh; for a feed taken in
    // already, with the tick after it.
    void start()
    {
        ASSERT_EQ(tick(), Did::Refresh);
        if (state_.LastChange != clock_.now()) {
            ASSERT_EQ(tick(), Did::Change);
        }
        ASSERT_EQ(state_.LastChange, clock_.now());
    }

    QTemporaryDir temp_;
    FakeClock clock_;
    ScriptedRandom random_{{0.25, 0.5, 0.75}};
    FakeCursor cursor_;
    FakeScreens screens_;
    test::MapFetcher fetcher_;
    RecordingBrowser browser_;
    Platform platform_{clock_, random_, cursor_, screens_, fetcher_, browser_};
    SaverState state_;
    std::unique_ptr<MainFrm> main_;
    std::unique_ptr<Scheduler> scheduler_;
};

// The first card does not wait for the whole feed: the first item shows as
// soon as it is whole, within the refresh, placed and picked as a change is,
// among the items ready so far.
TEST_F(SchedulerTest, FirstTickRefreshesAndTheFirstItemShowsWithinItAtTheLargestSettings)
{
    state_.settings.RefreshMinutes = 99;
    state_.settings.ChangeSeconds = 99;
    random_.setValues({0.25, 0.5, 0.75});
    EXPECT_TRUE(card().isHidden());
    ASSERT_EQ(tick(), Did::Refresh);
    EXPECT_EQ(state_.news.Items.size(), 3);
    EXPECT_FALSE(card().isHidden());
    EXPECT_EQ(card().pos(), QPoint(qRound(330 * 0.25), qRound(420 * 0.5)));
    EXPECT_EQ(state_.news.CurrentIndex, 1.0f) << "the one item ready then";
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Prva");
    EXPECT_TRUE(test::Child<ImageBox>(card(), "Image1").hasPicture());
    EXPECT_EQ(state_.LastChange, clock_.now());

    // The next change picks among them all, with three draws of a tick's seed.
    random_.setValues({0.25, 0.5, 0.75});
    random_.draws = 0;
    const int reseeds = random_.reseeds;
    clock_.advanceSeconds(100);
    ASSERT_EQ(tick(), Did::Change);
    EXPECT_EQ(random_.draws, 3);
    EXPECT_EQ(random_.reseeds, reseeds + 1);
    EXPECT_EQ(state_.news.CurrentIndex, 3.0f);  // 1 + floor(0.75 * 3)
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Tretja");
}

TEST_F(SchedulerTest, BothIntervalsDueRefreshesOnly)
{
    start();
    clock_.advanceMinutes(100);
    const LocalSeconds lastChange = state_.LastChange;
    EXPECT_EQ(tick(), Did::Refresh);
    EXPECT_EQ(state_.LastChange, lastChange);
    EXPECT_EQ(tick(), Did::Change);
}

struct PromptCase {
    float changeSeconds;
    int firstPrompt, lastPrompt, changeAt;  // whole seconds since the last change
};

void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << "ChangeSeconds " << c.changeSeconds;
}

class SchedulerTimingTest : public SchedulerTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(SchedulerTimingTest, PromptsInTheLastThirdAndChangesOneSecondAfterTheInterval)
{
    const PromptCase c = GetParam();
    state_.settings.ChangeSeconds = c.changeSeconds;
    start();
    std::vector<Did> expected, seen;
    for (int s = 1; s <= c.changeAt; ++s) {
        expected.push_back(s == c.changeAt ? Did::Change : s >= c.firstPrompt ? Did::Prompt : Did::Nothing);
        clock_.advanceSeconds(1);
        seen.push_back(tick());
    }
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(DialogRangeAndFractions, SchedulerTimingTest,
                         ::testing::Values(PromptCase{10, 7, 10, 11}, PromptCase{15, 11, 15, 16},
                                           PromptCase{20, 14, 20, 21}, PromptCase{99, 67, 99, 100},
                                           PromptCase{12.5f, 9, 12, 13}));

TEST_F(SchedulerTest, FooterPromptBlinksBlueAndBlackFromBlue)
{
    start();
    QList<QColor> colours;
    std::vector<Did> seen;
    for (int quarter = 1; quarter <= 21 * 4; ++quarter) {
        clock_.advanceMs(250);
        seen.push_back(tick());
        if (seen.back() == Did::Prompt) {
            colours << test::Child<TagLabel>(card(), "Label3").textColor();
            EXPECT_FALSE(test::Child<TagLabel>(card(), "Label3").isHidden());
            EXPECT_EQ(test::Child<TagLabel>(card(), "Label3").text(),
                      QStringLiteral("več na ") + PortalHost() + QStringLiteral("   [pritisni presledek]"));
        }
    }
    QList<QColor> expected;
    for (int i = 0; i < 7 * 4; ++i)  // s = 14 to 20, four ticks each
        expected << (i % 2 == 0 ? kBlue : QColor(Qt::black));
    EXPECT_EQ(colours, expected);
    EXPECT_EQ(seen.back(), Did::Change);
    EXPECT_TRUE(test::Child<TagLabel>(card(), "Label3").isHidden());
}

// Regression: the prompt named the portal on the card of any feed.
TEST(SchedulerPrompt, NamesTheSiteOfTheItemsFeedAndThePortalForItsOwn)
{
    const QString hint = QStringLiteral("   [pritisni presledek]");
    const auto site = [](const QString& s) { return CardText{QStringLiteral("t"), {}, {}, s}; };
    const struct { CardText card; QString prompt; } cases[] = {
        {site(QStringLiteral("novice.primer.si")), "več na novice.primer.si" + hint},
        {site(QStringLiteral("127.0.0.1")), "več na 127.0.0.1" + hint},
        // The portal's channels and an item of no feed (the offline one): the design's text.
        {site(QUrl("http://" + PortalHost() + "/feeds/00.xml").host()), "več na " + PortalHost() + hint},
        {site(QString()), "več na " + PortalHost() + hint},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scheduler::promptText(c.card), c.prompt) << c.card.site.toStdString();
}

// The prompt on the main card follows the feed its item was read from.
TEST_F(SchedulerTest, FooterPromptNamesTheHostOfTheFeedShown)
{
    const struct { QString address, host; } feeds[] = {
        {QStringLiteral("https://Novice.Primer.si:8443/rss?kanal=2"), QStringLiteral("novice.primer.si")},
        {PortalAddress("/feeds/00.xml"), PortalHost()},
    };
    for (const auto& [address, host] : feeds) {
        state_.settings.FeedUrl = address;
        state_.LastConnect = state_.LastChange = kZeroTime;
        fetcher_.bodies[address] = test::FeedBytes({{"Novica z " + host.toUtf8()}});
        scheduler_->tick();  // the refresh
        ASSERT_TRUE(test::RunEventsUntil([&] { return !scheduler_->refreshing(); }));
        ASSERT_EQ(fetcher_.requests.count(address), 1) << address.toStdString();
        if (state_.LastChange != clock_.now()) {  // the first item came within the refresh, or now
            ASSERT_EQ(tick(), Did::Change);
        }
        clock_.advanceSeconds(14);
        ASSERT_EQ(tick(), Did::Prompt);
        EXPECT_EQ(test::Child<TagLabel>(card(), "Label3").text(), "več na " + host + "   [pritisni presledek]");
    }
}

TEST_F(SchedulerTest, ClockSetBackHoldsEverythingUntilItPassesTheIntervalsAgain)
{
    start();
    const QDateTime changedAt = clock_.localNow();
    clock_.set(changedAt.addSecs(-3600));
    for (int s = 0; s < 30; ++s) {
        EXPECT_EQ(tick(), Did::Nothing) << s;
        clock_.advanceSeconds(1);
    }
    clock_.set(changedAt.addSecs(21));
    EXPECT_EQ(tick(), Did::Change);
}

// 0 changes on the first tick of each new second without a prompt; a
// negative interval changes on every tick.
TEST_F(SchedulerTest, ChangeSecondsZeroAndNegative)
{
    const std::vector<Did> zero = {Did::Nothing, Did::Nothing, Did::Nothing, Did::Change};
    const std::vector<Did> negative(4, Did::Change);
    for (const float change : {0.0f, -1.0f}) {
        state_.settings.ChangeSeconds = change;
        state_.LastConnect = state_.LastChange = kZeroTime;
        start();
        for (int second = 0; second < 3; ++second) {
            std::vector<Did> seen;
            for (int q = 0; q < 4; ++q) {
                clock_.advanceMs(250);
                seen.push_back(tick());
            }
            EXPECT_EQ(seen, change == 0 ? zero : negative) << "ChangeSeconds " << change;
        }
    }
}

// Every tick refreshes, so no item is ever changed by a tick: only the
// first item of the feed taken in shows, as it comes.
TEST_F(SchedulerTest, NegativeRefreshMinutesRefreshesOnEveryTick)
{
    state_.settings.RefreshMinutes = -1;
    LocalSeconds firstCard = kZeroTime;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tick(), Did::Refresh);
        if (i == 0) {
            firstCard = state_.LastChange;
            EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Prva");
        }
        clock_.advanceMs(250);
    }
    EXPECT_EQ(state_.LastChange, firstCard);
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), kSentinel);
}

// T of 0 (offline, no feed yet) or 1 (a feed without items) picks index 1;
// the card shows the offline item, then the record loaded before.
TEST_F(SchedulerTest, NoStoredItemsPicksOneAndShowsWhatWasLoaded)
{
    fetcher_.bodies.remove("feed");
    random_.setValues({0.99});
    start();
    EXPECT_EQ(state_.news.CurrentIndex, 1.0f);
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Ni povezave z internetom");
    EXPECT_TRUE(test::Child<ImageBox>(card(), "Image1").hasPicture());

    fetcher_.bodies["feed"] = test::FeedBytes({});
    clock_.advanceMinutes(100);
    ASSERT_EQ(tick(), Did::Refresh);
    ASSERT_TRUE(state_.news.Items.isEmpty());
    ASSERT_EQ(tick(), Did::Change);
    EXPECT_EQ(state_.news.CurrentIndex, 1.0f);
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Ni povezave z internetom");
}

// Each card in use draws its own three numbers, in the order main, left,
// right, and is placed in its own window's units.
TEST_F(SchedulerTest, ChangeMovesEverySecondaryCardInUse)
{
    DualMonFrm left(screens_), right(screens_);
    left.resize(1000, 700);
    right.resize(640, 480);
    scheduler_->setSecondaryWindows(&left, &right);
    ASSERT_EQ(tick(), Did::Refresh);

    for (const bool leftActive : {true, false}) {
        SCOPED_TRACE(leftActive ? "both in use" : "right only");
        state_.SecondaryActive[0] = leftActive;
        state_.SecondaryActive[1] = true;
        test::Child<NewsCard>(left, "Picture1").hide();
        test::Child<DesignLabel>(left, "Label1").setText(kSentinel);
        random_.setValues(leftActive ? QList<double>{0.1, 0.2, 0.0, 0.5, 0.5, 0.4, 0.9, 0.3, 0.99}
                                     : QList<double>{0.1, 0.2, 0.0, 0.9, 0.3, 0.99});
        random_.draws = 0;
        state_.LastChange = kZeroTime;
        ASSERT_EQ(tick(), Did::Change);

        EXPECT_EQ(random_.draws, leftActive ? 9 : 6);
        EXPECT_EQ(card().pos(), QPoint(qRound(330 * 0.1), qRound(420 * 0.2)));
        EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Prva");
        if (leftActive) {
            EXPECT_EQ(test::Child<NewsCard>(left, "Picture1").pos(), QPoint(qRound((1000 - 470) * 15 * 0.5 / 15), qRound((700 - 180) * 15 * 0.5 / 15)));
            EXPECT_EQ(test::Child<DesignLabel>(left, "Label1").text(), "Druga");
        } else {
            EXPECT_TRUE(test::Child<NewsCard>(left, "Picture1").isHidden());
            EXPECT_EQ(test::Child<DesignLabel>(left, "Label1").text(), kSentinel);
        }
        EXPECT_FALSE(test::Child<NewsCard>(right, "Picture1").isHidden());
        EXPECT_EQ(test::Child<NewsCard>(right, "Picture1").pos(), QPoint(qRound((640 - 470) * 0.9), qRound((480 - 180) * 0.3)));
        EXPECT_EQ(test::Child<DesignLabel>(right, "Label1").text(), "Tretja");
        EXPECT_EQ(state_.news.CurrentIndex, 3.0f);  // the card filled last
        EXPECT_EQ(state_.LastChange, clock_.now());
    }
}

// Paging during a refresh shows an item whose picture is still on its way:
// the frame fills when the picture is filed, on every card showing that
// item, and on no other.
TEST_F(SchedulerTest, CardsShowingAnItemFillInWhenItsPictureIsFiled)
{
    test::HeldFetcher held(fetcher_, "4.jpg");
    scheduler_ = std::make_unique<Scheduler>(state_, *main_, clock_, random_, held);
    DualMonFrm left(screens_), right(screens_);
    scheduler_->setSecondaryWindows(&left, &right);
    state_.SecondaryActive[0] = state_.SecondaryActive[1] = true;
    start();
    // The right card keeps an item of the last feed through the refresh.
    state_.news.CurrentIndex = 2;
    right.placeCard(0, 0);
    right.fillCard(state_.news);

    fetcher_.bodies["feed"] = test::FeedBytes({{"Nova", "4.jpg"}, {"Prva", "1.jpg"}});
    fetcher_.bodies["4.jpg"] = test::JpegBytes(Qt::yellow);
    clock_.advanceMinutes(100);
    scheduler_->tick();
    // The new feed's first item is stored; the next waits for its picture.
    ASSERT_TRUE(test::RunEventsUntil([&] { return state_.news.Items.size() == 1; }));
    ASSERT_TRUE(scheduler_->refreshing());
    state_.news.CurrentIndex = 1;
    main_->showCurrentItem();
    left.placeCard(0, 0);
    left.fillCard(state_.news);
    ImageBox& mainFrame = test::Child<ImageBox>(card(), "Image1");
    ImageBox& leftFrame = test::Child<ImageBox>(left, "Image1");
    ASSERT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Nova");
    ASSERT_FALSE(mainFrame.hasPicture());
    ASSERT_FALSE(leftFrame.hasPicture());

    held.open();
    ASSERT_TRUE(test::RunEventsUntil([&] { return !scheduler_->refreshing(); }));
    for (ImageBox* frame : {&mainFrame, &leftFrame}) {
        ASSERT_TRUE(frame->hasPicture());
        const QImage& p = frame->picture();
        const QColor centre = p.pixelColor(p.width() / 2, p.height() / 2);
        EXPECT_GT(centre.red(), 200);
        EXPECT_GT(centre.green(), 200);
        EXPECT_LT(centre.blue(), 60);
    }
    EXPECT_EQ(test::Child<DesignLabel>(right, "Label1").text(), "Druga");
    EXPECT_FALSE(test::Child<ImageBox>(right, "Image1").hasPicture());
}

// While the feed downloads nothing is ready: ticks do nothing, and the
// first item's change comes as it is ready. Ticks while the rest of the feed
// comes in change among the items ready; none follows the refresh's end.
TEST_F(SchedulerTest, TicksDuringARefreshChangeAmongTheItemsReadySoFar)
{
    test::HeldFetcher held(fetcher_, "feed");
    scheduler_ = std::make_unique<Scheduler>(state_, *main_, clock_, random_, held);
    test::Child<DesignLabel>(card(), "Label1").setText(kSentinel);
    scheduler_->tick();
    ASSERT_TRUE(scheduler_->refreshing());
    for (int i = 0; i < 3; ++i) {
        clock_.advanceMs(100);
        scheduler_->tick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), kSentinel);
    EXPECT_EQ(state_.LastChange, kZeroTime);
    held.open();
    ASSERT_TRUE(test::RunEventsUntil([&] { return !scheduler_->refreshing(); }));
    EXPECT_EQ(feedFetches(), 1);
    EXPECT_EQ(state_.news.Items.size(), 3);
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Prva");
    EXPECT_EQ(state_.LastChange, clock_.now());
    test::Child<DesignLabel>(card(), "Label1").setText(kSentinel);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), kSentinel) << "the first item's change was the one due";
}

// A refresh of a feed already taken in (nothing new ready) in which no tick
// fell due (the engine's timer stopped) is followed by none.
TEST_F(SchedulerTest, RefreshWithoutTicksMeanwhileIsFollowedByNone)
{
    start();
    clock_.advanceMinutes(100);
    test::Child<DesignLabel>(card(), "Label1").setText(kSentinel);
    ASSERT_EQ(tick(), Did::Refresh);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), kSentinel);
}

// After a failed download the next comes sooner than the usual refresh,
// backing off with each failure (at most one request a step), and the
// usual interval again once one has worked.
TEST_F(SchedulerTest, FailedDownloadsAreRetriedSoonerAndBackOff)
{
    state_.settings.RefreshMinutes = 10;
    fetcher_.bodies.remove("feed");
    ASSERT_EQ(tick(), Did::Refresh);
    std::vector<int> retriesAfter;
    int waited = 0;
    for (int second = 1; second <= 400 && retriesAfter.size() < 5; ++second) {
        clock_.advanceSeconds(1);
        ++waited;
        if (retriesAfter.size() == 4)
            fetcher_.bodies["feed"] = test::FeedBytes({{"Prva", "1.jpg"}});
        if (tick() == Did::Refresh) {
            retriesAfter.push_back(waited);
            waited = 0;
        }
    }
    EXPECT_EQ(retriesAfter, (std::vector<int>{15, 30, 60, 60, 60}));
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), "Prva");
    // Worked: the usual interval, more than ten whole minutes.
    int seconds = 0;
    while (tick() != Did::Refresh && seconds < 1000) {
        clock_.advanceSeconds(1);
        ++seconds;
    }
    EXPECT_GT(seconds, 10 * 60);
}

TEST(RetryDelay, DoublesFromFifteenSecondsUpToAMinute)
{
    const std::pair<int, qint64> cases[] = {{1, 15}, {2, 30}, {3, 60}, {4, 60}, {50, 60}, {1000000, 60}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_EQ(RetryDelaySeconds(failures), seconds) << failures;
}

// The program's engine: the change a refresh makes due follows its end at
// once, without waiting for the timer's next tick.
TEST_F(SchedulerTest, WithATickAfterEveryRefreshTheCardFollowsTheRefreshAtOnce)
{
    scheduler_->setTickAfterRefresh(true);
    test::Child<DesignLabel>(card(), "Label1").setText(kSentinel);
    scheduler_->tick();
    ASSERT_TRUE(test::RunEventsUntil([&] { return test::Child<DesignLabel>(card(), "Label1").text() != kSentinel; }, 5000));
    EXPECT_FALSE(card().isHidden());
    EXPECT_EQ(state_.LastChange, clock_.now());
    // The tick after the refresh's end finds no change due: the first card was it.
    test::Child<DesignLabel>(card(), "Label1").setText(kSentinel);
    ASSERT_TRUE(test::RunEventsUntil([&] { return !scheduler_->refreshing(); }, 5000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(test::Child<DesignLabel>(card(), "Label1").text(), kSentinel);
    EXPECT_EQ(feedFetches(), 1);
}

}  // namespace
}  // namespace vs
