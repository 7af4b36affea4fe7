/*
 * Drives the hint bar of a main window by calling fade() directly, so tick numbers are exact and
 * no test waits for a timer. A tick prints two lines in the current grey, raises a level and
 * derives the next grey from it. Order matters, because what a tick draws depends on the one
 * before.
 */
#include "controls.h"
#include "display/hint_bar.h"
#include "display/main_frm.h"
#include "display_fixture.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::TestPlatform;

// Rows and columns of the drawing that hold anything but the black background.
struct Ink {
    // The limits start reversed, so the first inked pixel sets all three.
    int left = INT_MAX, top = INT_MAX, bottom = -1;
    int brightest = 0;
};

Ink inkOf(const QImage& drawing)
{
    Ink ink;
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x) {
            const QColor c = drawing.pixelColor(x, y);
            if (c == Qt::black)
                continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            // Red alone is enough for grey text, and the maximum passes over smoothed glyph edges,
            // which are darker.
            ink.brightest = std::max(ink.brightest, c.red());
        }
    return ink;
}

struct FadeRow {
    int tick;
    double level;
    int grey;  // -1: no grey set any more
    bool hidden;
};

TEST(HintFade, LevelGreyAndEndTickByTick)
{
    // The level grows by 0.1 a tick up to 80, then by 9.1: 89.1 at tick 801 and, nine steps on,
    // 171 at tick 810. The grey is 255 minus the level, rounded, so 165.9 gives 166. At 262 it
    // would be negative, and the bar hides instead.
    const FadeRow table[] = {
        {1, 0.1, 255, false},  {5, 0.5, 254, false},    {400, 40, 215, false},
        {800, 80, 175, false}, {801, 89.1, 166, false}, {810, 171, 84, false},
        {819, 252.9, 2, false}, {820, 262, -1, true},
    };
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    HintBar& bar = test::Child<HintBar>(form, "Picture2");
    int tick = 0;
    for (const FadeRow& row : table) {
        SCOPED_TRACE(row.tick);
        QColor before;
        while (tick < row.tick) {
            // Overwritten on each pass, so it ends as the colour just before the row's last tick.
            before = bar.foreColor();
            bar.fade();
            ++tick;
        }
        EXPECT_NEAR(bar.hintLevel(), row.level, 1e-9);
        // The tolerance above would also accept a sum slightly over 80.
        if (row.tick == 800) {
            EXPECT_LE(bar.hintLevel(), 80.0);  // so the jump waits for tick 801
        }
        EXPECT_EQ(bar.isHidden(), row.hidden);
        EXPECT_EQ(test::Child<QTimer>(form, "Timer2").isActive(), !row.hidden);
        if (row.grey >= 0)
            EXPECT_EQ(bar.foreColor(), QColor(row.grey, row.grey, row.grey));
        else
            EXPECT_EQ(bar.foreColor(), before);  // the last tick sets none
    }
}

TEST(HintFade, EachTickPrintsBothLinesAtX35InTheGreyOfTheTickBefore)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    HintBar& bar = test::Child<HintBar>(form, "Picture2");
    const QFontMetrics metrics(bar.font());

    bar.fade();
    Ink ink = inkOf(bar.drawing());
    EXPECT_EQ(ink.brightest, 255);  // the first tick prints in white
    EXPECT_GE(ink.left, 35);
    EXPECT_LE(ink.left, 37);
    EXPECT_GE(ink.bottom, metrics.height());  // line 2 lies below line 1
    EXPECT_LT(ink.bottom, 2 * metrics.height());
    EXPECT_EQ(bar.currentY(), 2 * metrics.height());

    for (int tick = 2; tick <= 800; ++tick)
        bar.fade();  // tick 800 sets grey 175
    bar.fade();      // tick 801 prints in it
    EXPECT_EQ(inkOf(bar.drawing()).brightest, 175);
}

TEST(HintBar, KeepsItsDrawingWhenRepainted)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    HintBar& bar = test::Child<HintBar>(form, "Picture2");
    bar.fade();
    bar.update();  // a covered-and-uncovered bar repaints from the retained image
    const QImage shown = bar.grab().toImage();
    const QImage drawing = bar.drawing();
    int inkShown = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 40; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) != Qt::black) {
                ++inkShown;
                EXPECT_EQ(shown.pixelColor(x, y), drawing.pixelColor(x, y));
            }
    // Only inked pixels are compared, so without this count an empty bar would pass.
    EXPECT_GT(inkShown, 100);
}

TEST(HintGrey, RoundsHalvesToEven)
{
    // 254.5 and 253.5 both go to the even 254, while 252.5 goes to 252.
    EXPECT_EQ(HintGrey(0.5), 254);
    EXPECT_EQ(HintGrey(1.5), 254);
    EXPECT_EQ(HintGrey(2.5), 252);
    EXPECT_EQ(HintGrey(0.4), 255);
    EXPECT_EQ(HintGrey(0.6), 254);
}

}  // namespace
}  // namespace vs
