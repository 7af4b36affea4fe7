/*
 * Checks the geometry of several monitors: which one a maximized window fills, and how design
 * coordinates, measured from the primary monitor's corner, map to desktop coordinates and back.
 * The monitor choice is a table of plain rectangles, so it needs no real screens. The coordinate
 * test uses FakeScreens with a chosen layout, and the last test reads the screen of the running Qt
 * platform. Throughout, the first monitor in a list is the primary, wherever it lies.
 */
#include "test_platform.h"

#include "platform/screens.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

struct MaximizeCase {
    const char* name;
    QList<QRect> monitors;
    QRect normal;
    QRect expected;
};

// The three monitors touch without overlapping: kLeft ends at x 0 and kRight begins at x 1920.
// Both are shorter than the primary, which leaves desktop areas that belong to no monitor.
const QRect kPrimary(0, 0, 1920, 1080);
const QRect kLeft(-1280, 0, 1280, 1024);
const QRect kRight(1920, 0, 1600, 900);
const QSize kWindow(659, 242);

void PrintTo(const MaximizeCase& c, std::ostream* os) { *os << c.name; }

class MaximizedGeometryTest : public ::testing::TestWithParam<MaximizeCase> {};

TEST_P(MaximizedGeometryTest, LandsOnTheMonitorHoldingMostOfTheWindow)
{
    const MaximizeCase& c = GetParam();
    EXPECT_EQ(vs::MaximizedGeometry(c.monitors, c.normal), c.expected);
}

// The monitor sharing the largest area with the window wins, and with no overlap the first in the
// list does. At x 1900 the 659 px wide window has 20 columns on the primary and 639 on kRight, so
// kRight wins; at x 1500 it has 420 and 239, so the primary does. The even split starts at 1590
// and is 660 wide, 330 on each side, and the earlier monitor keeps it. At y 900 the window is just
// below kRight, whose last row is 899.
INSTANTIATE_TEST_SUITE_P(
    Table, MaximizedGeometryTest,
    ::testing::Values(
        MaximizeCase{"OnPrimaryReportsLeftZero", {kPrimary, kLeft, kRight}, {{100, 100}, kWindow}, kPrimary},
        MaximizeCase{"OnLeftMonitor", {kPrimary, kLeft, kRight}, {{-1280, 10}, kWindow}, kLeft},
        MaximizeCase{"OnRightMonitor", {kPrimary, kLeft, kRight}, {{2020, 200}, kWindow}, kRight},
        MaximizeCase{"JustPastRightEdgeFallsToPrimary", {kPrimary, kLeft, kRight}, {{3520, 0}, kWindow}, kPrimary},
        MaximizeCase{"BelowShortMonitorFallsToPrimary", {kPrimary, kLeft, kRight}, {{2000, 900}, kWindow}, kPrimary},
        MaximizeCase{"AboveEveryMonitorFallsToPrimary", {kPrimary, kLeft}, {{-5, -300}, kWindow}, kPrimary},
        MaximizeCase{"PrimaryIsFirstNotLeftmost", {kRight, kPrimary}, {{-900, 0}, kWindow}, kRight},
        MaximizeCase{"NoMonitorsGivesEmpty", {}, {{0, 0}, kWindow}, QRect()},
        // The corner above a monitor that starts lower, the rest of the window on it.
        MaximizeCase{"CornerAboveAMonitorStartingLower",
                     {QRect(0, 0, 2560, 1440), QRect(2560, 360, 1920, 1080)},
                     {{2660, 200}, kWindow},
                     QRect(2560, 360, 1920, 1080)},
        // The corner left of a narrow monitor, the rest of the window on it.
        MaximizeCase{"CornerLeftOfANarrowMonitor", {kPrimary, QRect(-640, 0, 640, 480)}, {{-800, 200}, kWindow},
                     QRect(-640, 0, 640, 480)},
        MaximizeCase{"AcrossTwoTheLargerPartWins", {kPrimary, kRight}, {{1900, 100}, kWindow}, kRight},
        MaximizeCase{"AcrossTwoTheCornersMonitorHoldingMoreWins", {kPrimary, kRight}, {{1500, 100}, kWindow}, kPrimary},
        MaximizeCase{"AnEvenSplitGoesToTheEarlierMonitorThePrimary",
                     {kPrimary, kRight},
                     {{1920 - 330, 100}, QSize(660, 242)},
                     kPrimary}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vs

namespace vs {
namespace {

TEST(DesignCoordinates, MeasureFromThePrimaryMonitorsCornerWhereverItLies)
{
    // X11 style: a 1024 px monitor left of the primary puts the primary at x 1024.
    const FakeScreens screens({QRect(1024, 200, 1280, 800), QRect(0, 0, 1024, 768)});
    EXPECT_EQ(screens.toDesktop({0, 0}), QPoint(1024, 200));
    // The primary's corner is added: 1024 - 800 = 224 and 200 + 200 = 400, a point on the left
    // monitor.
    EXPECT_EQ(screens.toDesktop({-800, 200}), QPoint(224, 400));
    EXPECT_EQ(screens.toDesign({0, 0}), QPoint(-1024, -200));
    EXPECT_EQ(screens.toDesign(screens.toDesktop({1380, 200})), QPoint(1380, 200));
    const FakeScreens atOrigin({QRect(0, 0, 1280, 800)});
    EXPECT_EQ(atOrigin.toDesktop({-800, 200}), QPoint(-800, 200));
}

TEST(DesktopScreens, PrimaryFirstAtTheOriginAndFifteenTwipsAtNinetySixDpi)
{
    // The off-screen platform has one 800x800 screen at 96 DPI.
    const DesktopScreens screens;
    EXPECT_EQ(screens.primary(), QRect(0, 0, 800, 800));
    ASSERT_FALSE(screens.monitors().isEmpty());
    EXPECT_EQ(screens.monitors().first().size(), QSize(800, 800));
    // A twip is 1/1440 inch, so at 96 DPI a pixel is 1440 / 96 = 15 twips.
    EXPECT_DOUBLE_EQ(screens.twipsPerPixelX(), 15.0);
    EXPECT_DOUBLE_EQ(screens.twipsPerPixelY(), 15.0);
}

}  // namespace
}  // namespace vs
