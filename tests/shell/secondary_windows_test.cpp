/*
 * Checks where the two secondary windows land on various monitor layouts, which of them their
 * probes close, and that the saver then leaves closed ones alone. A window is placed beside the
 * primary monitor, maximized onto the monitor holding most of it, or onto the primary if none
 * does, and probed once; it closes when its left edge equals the primary's. The layout table runs
 * through a pure function and through real windows, so both must agree. state.SecondaryActive
 * holds the verdict, and later monitor changes judge just the windows still active.
 */
#include "controls.h"
#include "display/news_card.h"
#include "saver_run.h"

#include "display/dual_mon_frm.h"
#include "display/scheduler.h"
#include "shell/secondary_windows.h"

#include <QEventLoop>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::movePointer;
using test::releaseKey;
using test::SaverRun;

const QRect kPrimary(0, 0, 1280, 800);

// Desktop pixels as X11 gives them: the layout's top-left corner is 0,0 and
// no x is negative, so the primary monitor lies wherever the layout puts it.
struct LayoutCase {
    const char* name;
    QList<QRect> monitors;  // primary first
    QRect landed[2];
    bool kept[2];
};

const QRect kLeftOfWide(0, 0, 1024, 768);
const QRect kPrimaryRightOfLeft(1024, 0, 1280, 800);

// Window 0 is placed 800 px left of the primary's corner, window 1 100 px past its right edge and
// 200 px down. With one monitor to the right, window 0 at x = -800 touches nothing and falls back
// to the primary, so it closes, while window 1 at 1380 lands on the monitor starting at 1280 and
// stays. In the bottom-aligned layout on the right, window 1's rows 200 to 441 meet the monitor
// starting at 360 in 82 rows, which is enough.
const LayoutCase kLayouts[] = {
    {"one monitor", {kPrimary}, {kPrimary, kPrimary}, {false, false}},
    {"one to the right",
     {kPrimary, QRect(1280, 0, 1920, 1080)},
     {kPrimary, QRect(1280, 0, 1920, 1080)},
     {false, true}},
    {"one to the left, the primary not at the origin",
     {kPrimaryRightOfLeft, kLeftOfWide},
     {kLeftOfWide, kPrimaryRightOfLeft},
     {true, false}},
    {"both sides, of three sizes",
     {QRect(800, 0, 1280, 800), QRect(0, 100, 800, 600), QRect(2080, 0, 1024, 768)},
     {QRect(0, 100, 800, 600), QRect(2080, 0, 1024, 768)},
     {true, true}},
    {"both sides, the primary in the middle lower down",
     {QRect(1024, 200, 1280, 800), kLeftOfWide, QRect(2304, 0, 1600, 1200)},
     {kLeftOfWide, QRect(2304, 0, 1600, 1200)},
     {true, true}},
    {"one above",
     {QRect(0, 800, 1280, 800), QRect(0, 0, 1280, 800)},
     {QRect(0, 800, 1280, 800), QRect(0, 800, 1280, 800)},
     {false, false}},
    {"one below",
     {kPrimary, QRect(0, 800, 1280, 800)},
     {kPrimary, kPrimary},
     {false, false}},
    // The places are fixed, 800 px left or 100 px right and 200 px down; the
    // window goes where most of it lies, though its corner is off the monitor.
    {"a narrow one to the left",
     {QRect(640, 0, 1280, 800), QRect(0, 0, 640, 480)},
     {QRect(0, 0, 640, 480), QRect(640, 0, 1280, 800)},
     {true, false}},
    {"one to the right starting lower",
     {kPrimary, QRect(1280, 300, 1024, 768)},
     {kPrimary, QRect(1280, 300, 1024, 768)},
     {false, true}},
    {"a 1920x1080 one bottom-aligned right of a 2560x1440 primary",
     {QRect(0, 0, 2560, 1440), QRect(2560, 360, 1920, 1080)},
     {QRect(0, 0, 2560, 1440), QRect(2560, 360, 1920, 1080)},
     {false, true}},
    {"a 1920x1080 one bottom-aligned left of a 2560x1440 primary",
     {QRect(1920, 0, 2560, 1440), QRect(0, 360, 1920, 1080)},
     {QRect(0, 360, 1920, 1080), QRect(1920, 0, 2560, 1440)},
     {true, false}},
    // The window is 242 px high: a monitor starting below 442 px holds none of it.
    {"one to the right starting below the placed window",
     {kPrimary, QRect(1280, 442, 1024, 768)},
     {kPrimary, kPrimary},
     {false, false}},
};

// The whole layout as a pure function over rectangles in desktop pixels,
// from the rules the windows follow: where each window lands when maximized
// (the monitor holding most of its placed rectangle, else the primary one,
// monitors[0]) and whether the probe keeps it.
struct SecondaryLanding {
    QRect landed;
    bool kept = false;
};
std::array<SecondaryLanding, kSecondaryCount> LayOutSecondaryWindows(const QList<QRect>& monitors,
                                                                     const TwipScale& scale)
{
    std::array<SecondaryLanding, kSecondaryCount> out;
    const QRect primary = monitors.value(0);
    for (int i = 0; i < kSecondaryCount; ++i) {
        // SecondaryPlace answers relative to the primary, so its corner is added to get desktop
        // pixels; the two differ once a monitor lies to the left.
        const QPoint place = SecondaryPlace(i, primary.size()) + primary.topLeft();
        const QRect placed(place, DualMonFrm::normalSize(scale));
        out[i].landed = MaximizedGeometry(monitors, placed);
        // The probe judges the distance from the primary's left edge in twips. With one monitor to
        // the left that is (0 - 1024) * 15 = -15360 and the window stays; given the plain desktop
        // x of 0, it would seem to lie on the primary and close.
        out[i].kept = !ProbeCloses(SecondaryCaption(i), scale.twipsX(out[i].landed.x() - primary.x()));
    }
    return out;
}

TEST(SecondaryLayout, WhereEachWindowLandsAndWhetherTheProbeKeepsIt)
{
    for (const LayoutCase& c : kLayouts) {
        const auto out = LayOutSecondaryWindows(c.monitors, TwipScale{});
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(out[i].landed, c.landed[i]) << c.name << ", window " << i;
            EXPECT_EQ(out[i].kept, c.kept[i]) << c.name << ", window " << i;
        }
    }
}

TEST(SecondaryLayout, TheRunningWindowsFollowTheTable)
{
    for (const LayoutCase& c : kLayouts) {
        SaverRun run(RunMode::FullScreen, c.monitors);
        SecondaryWindows& s = *run.session->secondaryWindows();
        for (int i = 0; i < 2; ++i) {
            DualMonFrm& w = *s.window(i);
            EXPECT_EQ(w.windowTitle(), SecondaryCaption(i));
            EXPECT_TRUE(w.isVisible()) << c.name << ", window " << i;
            EXPECT_TRUE(run.state.SecondaryActive[i]) << "set on creation";
            EXPECT_EQ(w.geometry(), c.landed[i]) << c.name << ", window " << i;
        }
        EXPECT_EQ(run.main().geometry(), c.monitors[0]) << c.name << ": the main window covers the primary";
        // Probes by direct call: no event loop has run since the start, so the windows' own timers
        // have not fired and both windows were still open above.
        s.probe(0);
        s.probe(1);
        for (int i = 0; i < 2; ++i) {
            DualMonFrm& w = *s.window(i);
            EXPECT_EQ(w.isVisible(), c.kept[i]) << c.name << ", window " << i;
            EXPECT_EQ(run.state.SecondaryActive[i], c.kept[i]) << c.name << ", window " << i;
            EXPECT_FALSE(test::Child<QTimer>(w, "Timer1").isActive()) << "each window probes once; " << c.name;
        }
        EXPECT_FALSE(run.ended()) << c.name;
        EXPECT_TRUE(run.main().isVisible());
    }
}

TEST(SecondaryLayout, TheProbeRunsOnTheWindowsOwnTimerAboutASecondLater)
{
    // Window 0 lands on the left monitor and stays; window 1, at 1024 + 1280 + 100 = 2404, meets
    // no monitor, falls back to the primary and closes.
    SaverRun run(RunMode::FullScreen, {kPrimaryRightOfLeft, kLeftOfWide});
    SecondaryWindows& s = *run.session->secondaryWindows();
    EXPECT_EQ(test::Child<QTimer>(*s.window(0), "Timer1").interval(), 1000);
    QEventLoop loop;
    // Leaves 300 ms beyond the timer's 1000; timers fire only while an event loop runs, so a plain
    // sleep would not do.
    QTimer::singleShot(1300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(run.state.SecondaryActive[0]);
    EXPECT_TRUE(s.window(0)->isVisible());
    EXPECT_FALSE(run.state.SecondaryActive[1]);
    EXPECT_FALSE(s.window(1)->isVisible());
}

// Monitors that change while the saver shows: each window still in use is
// placed and judged again on the new layout; a closed one never comes back.
struct ChangeCase {
    const char* name;
    QList<QRect> before;  // primary first
    QList<QRect> after;
    bool kept[2];
    QRect landed1;  // window 1's place afterwards, when kept
};

// Primary, left and right monitor in that order; the edges meet at 1024 and at 1024 + 1280 = 2304.
const QRect kBothSides[] = {QRect(1024, 0, 1280, 800), kLeftOfWide, QRect(2304, 0, 1600, 1200)};

// Places are worked out from the new primary. When it grows to 1600 px, window 1 moves to 1024 +
// 1600 + 100 = 2724, on the monitor now starting at 2624, and stays. When the left monitor becomes
// primary at 0, window 0 is placed at -800, touches no monitor and closes. In the last case both
// windows were closed by their probes before the new monitor came, so it brings neither back.
const ChangeCase kChanges[] = {
    {"the right monitor unplugged",
     {kBothSides[0], kBothSides[1], kBothSides[2]},
     {kBothSides[0], kBothSides[1]},
     {true, false},
     {}},
    {"the primary wider, the right monitor moved along",
     {kBothSides[0], kBothSides[1], kBothSides[2]},
     {QRect(1024, 0, 1600, 900), kBothSides[1], QRect(2624, 0, 1600, 1200)},
     {true, true},
     QRect(2624, 0, 1600, 1200)},
    {"the left monitor moved to the right",
     {kBothSides[0], kBothSides[1]},
     {QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)},
     {false, false},
     {}},
    {"the primary unplugged, the left one became primary",
     {kBothSides[0], kBothSides[1], kBothSides[2]},
     {kBothSides[1], kBothSides[2]},
     {false, false},
     {}},
    // Judged from where it is placed, as at the start, not from the monitor it filled.
    {"the right monitor moved down below the window's place",
     {kPrimary, QRect(1280, 0, 1920, 1080)},
     {kPrimary, QRect(1280, 500, 1920, 1080)},
     {false, false},
     {}},
    {"a monitor plugged in to the right",
     {kPrimary},
     {kPrimary, QRect(1280, 0, 1024, 768)},
     {false, false},
     {}},
};

TEST(SecondaryLayout, MonitorsThatChangeWhileTheSaverShows)
{
    for (const ChangeCase& c : kChanges) {
        SaverRun run(RunMode::FullScreen, c.before);
        SecondaryWindows& s = *run.session->secondaryWindows();
        // Probing first settles which windows are in use; an unprobed window would be placed again
        // but not judged, as the next test shows.
        s.probe(0);
        s.probe(1);
        run.screens.setMonitors(c.after);
        EXPECT_EQ(run.main().geometry(), c.after[0]) << c.name << ": the main window follows the primary";
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(run.state.SecondaryActive[i], c.kept[i]) << c.name << ", window " << i;
            EXPECT_EQ(s.window(i)->isVisible(), c.kept[i]) << c.name << ", window " << i;
        }
        if (c.kept[1]) {
            EXPECT_EQ(s.window(1)->geometry(), c.landed1) << c.name;
        }
        EXPECT_FALSE(run.ended()) << c.name;
    }
}

TEST(SecondaryLayout, AMonitorGoneBeforeTheProbeIsJudgedByTheProbe)
{
    SaverRun run(RunMode::FullScreen, {kBothSides[0], kBothSides[1], kBothSides[2]});
    SecondaryWindows& s = *run.session->secondaryWindows();
    // Window 1's place at x = 2404 no longer meets a monitor, yet the change only moves it; the
    // verdict waits for the probe calls below.
    run.screens.setMonitors({kBothSides[0], kBothSides[1]});
    EXPECT_EQ(s.window(1)->geometry(), kBothSides[0]) << "maximized onto the primary again";
    EXPECT_TRUE(run.state.SecondaryActive[1]) << "not judged before its probe";
    s.probe(0);
    s.probe(1);
    EXPECT_TRUE(run.state.SecondaryActive[0]);
    EXPECT_FALSE(run.state.SecondaryActive[1]);
}

TEST(SecondaryLayout, AClosedWindowsCardIsNeverFilled)
{
    for (const LayoutCase& c : kLayouts) {
        SaverRun run(RunMode::FullScreen, c.monitors);
        test::Child<QTimer>(run.main(), "Timer1").stop();  // the test ticks its own engine
        NewsStore& news = run.state.news;
        news.Record.setTitle(QStringLiteral("Edina novica"));
        news.StoreRecord();
        news.FeedText = QStringLiteral("<rss><item>1");
        run.state.settings.RefreshMinutes = 99;
        run.state.settings.ChangeSeconds = 20;
        // Two steps of 60 s stay far below the 99 minutes to the next refresh, and each exceeds
        // the 20 s change interval, so both ticks change cards and neither fetches.
        run.state.LastConnect = run.clock.now();  // no refresh due

        SecondaryWindows& s = *run.session->secondaryWindows();
        Scheduler engine(run.state, run.main(), run.clock, run.random, run.fetcher);
        // Both windows are handed over, closed or not, so leaving a closed one alone is up to the
        // engine.
        engine.setSecondaryWindows(s.window(0), s.window(1));
        s.probe(0);
        s.probe(1);
        for (int change = 0; change < 2; ++change) {
            run.clock.advanceSeconds(60);
            engine.tick();
        }
        EXPECT_EQ(test::Child<DesignLabel>(run.main(), "Label1").text(), QStringLiteral("Edina novica")) << c.name;
        for (int i = 0; i < 2; ++i) {
            const NewsCard& card = test::Child<NewsCard>(*s.window(i), "Picture1");
            // isVisible() would be false for a card in a closed window whatever the engine did;
            // isVisibleTo() tells whether the card itself was shown.
            EXPECT_EQ(card.isVisibleTo(s.window(i)), c.kept[i]) << c.name << ", window " << i;
            EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").text() == QStringLiteral("Edina novica"), c.kept[i]) << c.name << ", window " << i;
        }
    }
}

void runEventsFor(int ms)
{
    // The loop runs in real time while run.clock stays held, so timers fire but the saver's
    // intervals pass only through advanceSeconds.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(SecondaryLayout, TheRunningEngineChangesOnlyTheCardsOfWindowsInUse)
{
    // A monitor to the right only: window 0 closes at its probe, window 1 stays.
    SaverRun run(RunMode::FullScreen, {kPrimary, QRect(1280, 0, 1024, 768)});
    run.state.settings.RefreshMinutes = 99;
    run.state.settings.ChangeSeconds = 20;
    SecondaryWindows& s = *run.session->secondaryWindows();
    runEventsFor(1300);  // refresh (offline), first change, probes
    ASSERT_FALSE(run.state.SecondaryActive[0]);
    ASSERT_TRUE(run.state.SecondaryActive[1]);
    const QString shown = test::Child<DesignLabel>(run.main(), "Label1").text();
    EXPECT_EQ(test::Child<DesignLabel>(*s.window(1), "Label1").text(), shown);

    const QString marker = QStringLiteral("nothing filled this");
    for (int i = 0; i < 2; ++i)
        test::Child<DesignLabel>(*s.window(i), "Label1").setText(marker);
    // One second past the 20 s change interval; the 600 ms of events after it give the engine's
    // own timer time to notice.
    run.clock.advanceSeconds(21);
    runEventsFor(600);
    EXPECT_EQ(test::Child<DesignLabel>(*s.window(0), "Label1").text(), marker) << "the closed window was left alone";
    EXPECT_EQ(test::Child<DesignLabel>(*s.window(1), "Label1").text(), shown) << "the window in use changed";
    EXPECT_FALSE(run.ended());
}

// A window closes when its left edge is exactly 0 and the caption's number is 0 or 1. The number
// is read leniently, so [01] and [1x] count as 1, while [2] stays open. One pixel, 15 twips, is
// enough to keep a window.
TEST(SecondaryProbe, CaptionAndLeftEdgeDecide)
{
    const struct {
        const char* caption;
        double leftTwips;
        bool closes;
    } cases[] = {
        {"Dual_Monitor_[0]", 0, true},
        {"Dual_Monitor_[1]", 0, true},
        {"Dual_Monitor_[01]", 0, true},
        {"Dual_Monitor_[1]", -15360, false},
        {"Dual_Monitor_[0]", 19200, false},
        {"Dual_Monitor_[0]", 15, false},
        {"Dual_Monitor_[2]", 0, false},
        {"Dual_Monitor_[1x]", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeCloses(QString::fromLatin1(c.caption), c.leftTwips), c.closes) << c.caption << " " << c.leftTwips;
}

TEST(SecondaryMouse, FiftyTwipsEndTheRunAndKeysDoNothing)
{
    // At 15 twips per pixel: 3 px in x + y are 45 twips, 4 px are 60.
    const struct {
        QPoint second;
        bool ends;
    } cases[] = {{{303, 300}, false}, {{302, 301}, false}, {{304, 300}, true}, {{300, 296}, true}};
    for (const auto& c : cases) {
        SaverRun run(RunMode::FullScreen, {kPrimaryRightOfLeft, kLeftOfWide, QRect(2304, 0, 1024, 768)});
        // Picks the window by the parity of y: 301 gives window 1, while 300 and 296 give window
        // 0.
        DualMonFrm& w = *run.session->secondaryWindows()->window(c.second.y() % 2);
        releaseKey(w, Qt::Key_Escape);
        EXPECT_FALSE(run.ended()) << "no keys on a secondary window";
        movePointer(w, QPoint(300, 300));
        movePointer(w, c.second);
        EXPECT_EQ(run.ended(), c.ends) << c.second.x() << "," << c.second.y();
        EXPECT_EQ(run.cursor.count(), c.ends ? 0 : -1);
        if (c.ends) {
            EXPECT_FALSE(run.main().isVisible());
            EXPECT_FALSE(w.isVisible()) << "every window closes";
        }
    }
}

TEST(SecondaryWindows, OnlyFullScreenHasThem)
{
    SaverRun preview(RunMode::Preview, {kPrimaryRightOfLeft, kLeftOfWide});
    // A preview returns null here, so callers must check the mode or the pointer before they
    // dereference it as the full-screen tests do.
    EXPECT_EQ(preview.session->secondaryWindows(), nullptr);
    EXPECT_FALSE(preview.state.SecondaryActive[0] || preview.state.SecondaryActive[1]);
}

}  // namespace
}  // namespace vs
