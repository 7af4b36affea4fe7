/*
 * Sends synthetic key, pointer and resize events to a saver run and checks which of them end it,
 * which page through stored news and which do nothing. The helpers deliver events synchronously,
 * so the run's state can be read on the next line. The fake cursor's count ties many checks
 * together: a full-screen run hides it once, giving -1, an end shows it again, giving 0, and a
 * preview stays at 0.
 */
#include "controls.h"
#include "display/loading_panel.h"
#include "display/news_card.h"
#include "event_wait.h"
#include "saver_run.h"

#include "display/fill_card.h"
#include "shell/main_input.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

using test::movePointer;
using test::pressKey;
using test::releaseKey;
using test::SaverRun;

// The rules of keys, pointer and resizes hold in both modes.
class MainKeys : public ::testing::TestWithParam<RunMode> {};
class MainMouse : public ::testing::TestWithParam<RunMode> {};
class MainResize : public ::testing::TestWithParam<RunMode> {};

const auto kModes = ::testing::Values(RunMode::FullScreen, RunMode::Preview);

std::string modeName(const ::testing::TestParamInfo<RunMode>& info)
{
    return info.param == RunMode::FullScreen ? "FullScreen" : "Preview";
}

TEST_P(MainKeys, EveryOtherKeyEndsTheRunOnReleaseNotOnPress)
{
    const struct {
        int qtKey;
        const char* name;
    } keys[] = {{Qt::Key_Shift, "Shift"}, {Qt::Key_Control, "Ctrl"}, {Qt::Key_Alt, "Alt"},
                {Qt::Key_Up, "Up"},       {Qt::Key_Down, "Down"},     {Qt::Key_Return, "Enter"},
                {Qt::Key_Escape, "Esc"},  {Qt::Key_A, "A"},           {Qt::Key_F5, "F5"}};
    const RunMode mode = GetParam();
    for (const auto& key : keys) {
        SaverRun run(mode);
        pressKey(run.main(), key.qtKey);
        EXPECT_FALSE(run.ended()) << key.name << " pressed";
        releaseKey(run.main(), key.qtKey);
        EXPECT_TRUE(run.ended()) << key.name << " released";
        EXPECT_FALSE(run.main().isVisible()) << key.name;
        EXPECT_EQ(run.cursor.count(), 0) << key.name << ": shown once, and only if it was hidden";
        EXPECT_FALSE(run.cursor.hidden);
    }
}

// Three stored items; the feed text cut at "<item>" gives T = 4.
void storeThree(NewsStore& news)
{
    for (int i = 1; i <= 3; ++i) {
        news.Record.setTitle(QStringLiteral("Novica %1").arg(i));
        news.Record.setItemLink(QStringLiteral("http://n.si/%1").arg(i));
        news.StoreRecord();
    }
    // The cut yields four pieces, the head before the first marker and one per item, so the
    // highest item index is T - 1 = 3.
    news.FeedText = QStringLiteral("<rss><item>1<item>2<item>3");
}

TEST_P(MainKeys, ArrowsPageWithWrapAroundAndNeverEnd)
{
    const RunMode mode = GetParam();
    SaverRun run(mode);
    storeThree(run.state.news);
    // Starting at 2, Right gives 3, Right again wraps to 1, Left wraps back to 3 and Left gives 2,
    // so both ends of the range are crossed.
    run.state.news.CurrentIndex = 2;
    // The clock is held, so without this step a LastChange written earlier could already equal
    // now() and the check after the loop would prove nothing.
    run.clock.advanceSeconds(30);

    const struct {
        int qtKey;
        float index;
    } steps[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 1}, {Qt::Key_Left, 3}, {Qt::Key_Left, 2}};
    for (const auto& step : steps) {
        releaseKey(run.main(), step.qtKey);
        EXPECT_EQ(run.state.news.CurrentIndex, step.index);
        EXPECT_EQ(test::Child<DesignLabel>(run.main(), "Label1").text(), QStringLiteral("Novica %1").arg(step.index));
    }
    EXPECT_TRUE(test::Child<NewsCard>(run.main(), "Picture1").isVisible());
    EXPECT_EQ(run.state.LastChange, run.clock.now()) << "paging restarts the change interval";
    EXPECT_FALSE(run.ended());
    EXPECT_EQ(run.cursor.count(), mode == RunMode::FullScreen ? -1 : 0);
}

TEST(MainKeys, AHeldKeyRepeatsNothingUntilItsRelease)
{
    SaverRun run;
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as auto-repeat, which releaseKey leaves at false; X11
        // sends such releases while a key is held.
        QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&run.main(), &repeat);
    }
    EXPECT_FALSE(run.ended()) << "auto-repeated releases are not releases";
    releaseKey(run.main(), Qt::Key_Escape);
    EXPECT_TRUE(run.ended());
}

// Where the pointer goes, from the first sighting on; the background points
// lie below the loading panel in both window sizes.
struct MoveCase {
    const char* name;
    // The first move is the sighting that sets the baseline; later offsets count from the same
    // base point, not from the move before.
    QList<QPoint> moves;  // offsets from a background point
    bool ends;
};

// The run ends once x + y differs from the baseline sum by more than 50. In full screen the base
// point is (100, 740), sum 840: 50 px right gives 890 and stays, 51 px gives 891 and ends. Going
// from 45 to -45 stays, because both are measured against the first sighting.
TEST_P(MainMouse, TheSumOfTheCoordinatesAgainstTheFirstSightingDecides)
{
    const MoveCase cases[] = {
        {"50 px right", {{0, 0}, {50, 0}}, false},
        {"51 px right", {{0, 0}, {51, 0}}, true},
        {"51 px left", {{0, 0}, {-51, 0}}, true},
        {"40 right and 40 up", {{0, 0}, {40, -40}}, false},
        {"51 px down", {{0, 0}, {0, 51}}, true},
        {"small moves add up", {{0, 0}, {20, 0}, {40, 0}, {60, 0}}, true},
        {"back and forth stays near", {{0, 0}, {45, 0}, {-45, 0}, {10, 0}}, false},
    };
    const RunMode mode = GetParam();
    for (const MoveCase& c : cases) {
        SaverRun run(mode);
        const QPoint base(100, run.main().height() - 60);
        for (const QPoint& d : c.moves)
            movePointer(run.main(), base + d);
        EXPECT_EQ(run.ended(), c.ends) << c.name;
        EXPECT_EQ(run.cursor.count(), mode == RunMode::FullScreen && !c.ends ? -1 : 0) << c.name;
    }
}

// A baseline of 0 means not yet sighted, and the corner's sum is 0, so the next move is taken as
// the first sighting. In full screen that sets 200 + 740 = 940, and the last move's 991 is 51
// away.
TEST_P(MainMouse, AFirstSightingAtTheTopLeftCornerLeavesTheBaselineUnset)
{
    SaverRun run(GetParam());
    movePointer(run.main(), QPoint(0, 0));
    const QPoint far(200, run.main().height() - 60);
    movePointer(run.main(), far);
    EXPECT_FALSE(run.ended()) << "the move after it only sets the baseline";
    movePointer(run.main(), far + QPoint(51, 0));
    EXPECT_TRUE(run.ended());
}

TEST_P(MainMouse, MovesOverTheCardHintBarAndLoadingPanelDoNotCount)
{
    SaverRun run(GetParam());
    MainFrm& w = run.main();
    // childAt finds visible children only, so the card has to be shown before a move can land on
    // it.
    test::Child<NewsCard>(w, "Picture1").show();
    const QPoint base(100, w.height() - 60);
    movePointer(w, base);
    const QPoint overCard = test::Child<NewsCard>(w, "Picture1").geometry().topLeft() + QPoint(20, 10);
    const QPoint overHints(w.width() - 20, 10);
    const QPoint overPanel = test::Child<LoadingPanel>(w, "Picture3").geometry().center();
    for (const QPoint& p : {overCard, overHints, overPanel}) {
        // If nothing lay there, movePointer would send the move to the window itself and the loop
        // would test the background instead.
        ASSERT_NE(w.childAt(p), nullptr) << "the point lies over a control";
        movePointer(w, p);
        EXPECT_FALSE(run.ended()) << p.x() << "," << p.y();
    }
    movePointer(w, base + QPoint(51, 0));
    EXPECT_TRUE(run.ended()) << "a move over the background still ends it";
}

// The limit of 50 is exclusive on both sides: from 700, sums of 750 and 650 stay while 750.5 and
// 649.5 end. The last case reaches 750.5 as 350.25 + 400.25.
TEST(MainMouse, RuleInSinglePrecision)
{
    const struct {
        float baseline;
        double x, y;
        bool ends;
    } cases[] = {
        {700.0f, 750.0, 0.0, false},
        {700.0f, 750.5, 0.0, true},
        {700.0f, 649.5, 0.0, true},
        {700.0f, 650.0, 0.0, false},
        {700.0f, 350.25, 400.25, true},
    };
    for (const auto& c : cases) {
        float baseline = c.baseline;
        EXPECT_EQ(MouseMoveEnds(baseline, c.x, c.y), c.ends) << c.baseline << " " << c.x;
        EXPECT_EQ(baseline, c.baseline) << "a set baseline never moves";
    }
}

TEST_P(MainResize, CentresTheLoadingPanelOnEveryResize)
{
    SaverRun run(GetParam());
    MainFrm& w = run.main();
    // Taken before the first resize, because the panel must keep this size whatever the window
    // does.
    const QSize panel = test::Child<LoadingPanel>(w, "Picture3").size();
    for (const QSize size : {QSize(1280, 800), QSize(1001, 600), QSize(200, 150)}) {
        w.resize(size);
        EXPECT_EQ(test::Child<LoadingPanel>(w, "Picture3").pos(), QPoint((size.width() - panel.width()) / 2,
                                            (size.height() - panel.height()) / 2))
            << size.width() << "x" << size.height();
        EXPECT_EQ(test::Child<LoadingPanel>(w, "Picture3").size(), panel);
    }
    EXPECT_FALSE(run.ended());
}

TEST(MainResize, AFullScreenWindowStaysOnTopAPreviewKeepsItsFlags)
{
    SaverRun full(RunMode::FullScreen);
    full.main().resize(1000, 700);
    EXPECT_TRUE(full.main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the window flags of a Qt widget hides it, so this catches a resize that sets the
    // flag without showing the window again.
    EXPECT_TRUE(full.main().isVisible());

    SaverRun preview(RunMode::Preview);
    preview.main().resize(300, 200);
    EXPECT_FALSE(preview.main().windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        << "a flag change would take the preview out of its host";
    EXPECT_TRUE(preview.main().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Modes, MainKeys, kModes, modeName);
INSTANTIATE_TEST_SUITE_P(Modes, MainMouse, kModes, modeName);
INSTANTIATE_TEST_SUITE_P(Modes, MainResize, kModes, modeName);

// The saver's first card waits for no timer: the refresh starts as soon as
// the window's events run, and the first change follows its end.
TEST(Engine, TheFirstCardNeedsNoTickOfTheTimer)
{
    SaverRun run;
    // With the timer stopped, no tick can bring the card up, so only the event-driven start is
    // left to do it.
    test::Child<QTimer>(run.main(), "Timer1").stop();
    const auto& card = test::Child<NewsCard>(run.main(), "Picture1");
    ASSERT_TRUE(test::RunEventsUntil([&] { return card.isVisible(); }, 5000));
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").text(), QStringLiteral("Ni povezave z internetom"));
}

}  // namespace
}  // namespace vs
