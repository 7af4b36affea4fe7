#include "test_platform.h"

#include "platform/screens.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

struct MaximizeCase {
    const char* name;
    QList<QRect> monitors;
    QPoint topLeft;
    QRect expected;
};

const QRect kPrimary(0, 0, 1920, 1080);
const QRect kLeft(-1280, 0, 1280, 1024);
const QRect kRight(1920, 0, 1600, 900);

void PrintTo(const MaximizeCase& c, std::ostream* os) { *os << c.name; }

class MaximizedGeometry : public ::testing::TestWithParam<MaximizeCase> {};

TEST_P(MaximizedGeometry, LandsOnTheMonitorHoldingTheTopLeftCorner)
{
    const MaximizeCase& c = GetParam();
    EXPECT_EQ(maximizedGeometry(c.monitors, c.topLeft), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaximizedGeometry,
    ::testing::Values(
        MaximizeCase{"OnPrimaryReportsLeftZero", {kPrimary, kLeft, kRight}, {100, 100}, kPrimary},
        MaximizeCase{"OnLeftMonitor", {kPrimary, kLeft, kRight}, {-1280, 10}, kLeft},
        MaximizeCase{"OnRightMonitor", {kPrimary, kLeft, kRight}, {3519, 899}, kRight},
        MaximizeCase{"JustPastRightEdgeFallsToPrimary", {kPrimary, kLeft, kRight}, {3520, 0}, kPrimary},
        MaximizeCase{"BelowShortMonitorFallsToPrimary", {kPrimary, kLeft, kRight}, {2000, 950}, kPrimary},
        MaximizeCase{"AboveEveryMonitorFallsToPrimary", {kPrimary, kLeft}, {-5, -5}, kPrimary},
        MaximizeCase{"PrimaryIsFirstNotLeftmost", {kRight, kPrimary}, {-100, 0}, kRight},
        MaximizeCase{"NoMonitorsGivesEmpty", {}, {0, 0}, QRect()}),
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
    EXPECT_DOUBLE_EQ(screens.twipsPerPixelX(), 15.0);
    EXPECT_DOUBLE_EQ(screens.twipsPerPixelY(), 15.0);
}

}  // namespace
}  // namespace vs
