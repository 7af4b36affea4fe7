#include "display/hint_fade.h"
#include "display/main_frm.h"
#include "display_fixture.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::TestPlatform;

// Rows and columns of the drawing that hold anything but the black background.
struct Ink {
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
    const FadeRow table[] = {
        {1, 0.1, 255, false},  {5, 0.5, 254, false},    {400, 40, 215, false},
        {800, 80, 175, false}, {801, 89.1, 166, false}, {810, 171, 84, false},
        {819, 252.9, 2, false}, {820, 262, -1, true},
    };
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    int tick = 0;
    for (const FadeRow& row : table) {
        SCOPED_TRACE(row.tick);
        QColor before;
        while (tick < row.tick) {
            before = form.Picture2->foreColor();
            FadeHint(form);
            ++tick;
        }
        EXPECT_NEAR(form.HintLevel, row.level, 1e-9);
        if (row.tick == 800) {
            EXPECT_LE(form.HintLevel, 80.0);  // so the jump waits for tick 801
        }
        EXPECT_EQ(form.Picture2->isHidden(), row.hidden);
        EXPECT_EQ(form.Timer2->isActive(), !row.hidden);
        if (row.grey >= 0)
            EXPECT_EQ(form.Picture2->foreColor(), QColor(row.grey, row.grey, row.grey));
        else
            EXPECT_EQ(form.Picture2->foreColor(), before);  // the last tick sets none
    }
}

TEST(HintFade, EachTickPrintsBothLinesAtX35InTheGreyOfTheTickBefore)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    const QFontMetrics metrics(form.Picture2->font());

    FadeHint(form);
    Ink ink = inkOf(form.Picture2->drawing());
    EXPECT_EQ(ink.brightest, 255);  // the first tick prints in white
    EXPECT_GE(ink.left, 35);
    EXPECT_LE(ink.left, 37);
    EXPECT_GE(ink.bottom, metrics.height());  // line 2 lies below line 1
    EXPECT_LT(ink.bottom, 2 * metrics.height());
    EXPECT_EQ(form.Picture2->currentY(), 2 * metrics.height());

    for (int tick = 2; tick <= 800; ++tick)
        FadeHint(form);  // tick 800 sets grey 175
    FadeHint(form);      // tick 801 prints in it
    EXPECT_EQ(inkOf(form.Picture2->drawing()).brightest, 175);
}

TEST(HintBar, KeepsItsDrawingWhenRepainted)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    FadeHint(form);
    form.Picture2->update();  // a covered-and-uncovered bar repaints from the retained image
    const QImage shown = form.Picture2->grab().toImage();
    const QImage drawing = form.Picture2->drawing();
    int inkShown = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 40; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) != Qt::black) {
                ++inkShown;
                EXPECT_EQ(shown.pixelColor(x, y), drawing.pixelColor(x, y));
            }
    EXPECT_GT(inkShown, 100);
}

TEST(HintGrey, RoundsHalvesToEven)
{
    EXPECT_EQ(HintGrey(0.5), 254);
    EXPECT_EQ(HintGrey(1.5), 254);
    EXPECT_EQ(HintGrey(2.5), 252);
    EXPECT_EQ(HintGrey(0.4), 255);
    EXPECT_EQ(HintGrey(0.6), 254);
}

}  // namespace
}  // namespace vs
