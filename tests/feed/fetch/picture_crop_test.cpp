#include "feed/fetch/picture_crop.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

// Rectangles in failure messages as X11 geometry: WxH+X+Y.
std::string geometry(const QRect& r)
{
    return std::to_string(r.width()) + 'x' + std::to_string(r.height()) + '+' + std::to_string(r.x()) + '+'
         + std::to_string(r.y());
}

const QSize kFrame{147, 111};
const QSize kFrame2x{294, 222};  // the same frame on a display of pixel ratio 2

TEST(CropToFill, CutsTheOverhangAroundTheCentre)
{
    const struct { QSize frame, picture; QRect expected; const char* what; } cases[] = {
        // The frame's own proportions: taken whole, as before.
        {kFrame, {147, 111}, {0, 0, 147, 111}, "the frame's size"},
        {kFrame, {294, 222}, {0, 0, 294, 222}, "twice the frame"},
        {kFrame2x, {147, 111}, {0, 0, 147, 111}, "half the 2x frame"},
        // The portal's 4:3 is a hair wider than the frame: a pixel a side.
        {kFrame, {320, 240}, {1, 0, 318, 240}, "4:3"},
        // Wider than the frame: full height, the sides cut evenly.
        {kFrame, {1920, 1080}, {245, 0, 1430, 1080}, "16:9"},
        {kFrame2x, {1920, 1080}, {245, 0, 1430, 1080}, "16:9 at ratio 2"},
        {kFrame, {400, 200}, {67, 0, 265, 200}, "2:1"},
        {kFrame, {4000, 500}, {1669, 0, 662, 500}, "panorama"},
        // Narrower: full width, top and bottom cut evenly.
        {kFrame, {200, 200}, {0, 24, 200, 151}, "square"},
        {kFrame2x, {200, 200}, {0, 24, 200, 151}, "square at ratio 2"},
        {kFrame, {240, 320}, {0, 69, 240, 181}, "3:4 portrait"},
        {kFrame, {1080, 1920}, {0, 552, 1080, 816}, "9:16 portrait"},
        // One pixel across: never less than one pixel.
        {kFrame, {1, 1}, {0, 0, 1, 1}, "one pixel"},
        {kFrame, {1, 100}, {0, 49, 1, 1}, "a column"},
        {kFrame, {100, 1}, {49, 0, 1, 1}, "a row"},
        {kFrame, {2, 1}, {0, 0, 1, 1}, "two pixels side by side"},
        // Nothing to cut from, or nothing to fill.
        {kFrame, {0, 0}, {}, "no picture"},
        {kFrame, {0, 10}, {}, "no width"},
        {{0, 111}, {320, 240}, {}, "no frame"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry(CropToFill(c.frame, c.picture)), geometry(c.expected)) << c.what;
}

// Every shape up to a few hundred pixels a side: the part lies inside the
// picture, keeps one whole side, sits in the middle and has the frame's
// proportions to within the rounding of one pixel.
TEST(CropToFill, EveryShapeKeepsTheFramesProportionsInTheMiddle)
{
    for (const QSize frame : {kFrame, kFrame2x, QSize(16, 9)}) {
        for (int w = 1; w <= 400; w += 3) {
            for (int h = 1; h <= 400; h += 7) {
                const QRect r = CropToFill(frame, {w, h});
                const std::string what = geometry(r) + " of " + std::to_string(w) + 'x' + std::to_string(h);
                ASSERT_FALSE(r.isEmpty()) << what;
                ASSERT_TRUE(QRect(0, 0, w, h).contains(r)) << what;
                ASSERT_TRUE(r.width() == w || r.height() == h) << what;
                ASSERT_LE(std::abs(r.left() - (w - r.right() - 1)), 1) << what;
                ASSERT_LE(std::abs(r.top() - (h - r.bottom() - 1)), 1) << what;
                // The cut side is the other side's length in the frame's proportions, rounded.
                const double cut = r.width() < w ? r.width() - double(h) * frame.width() / frame.height()
                                 : r.height() < h ? r.height() - double(w) * frame.height() / frame.width()
                                                  : 0;
                ASSERT_LE(std::abs(cut), 0.5) << what;
            }
        }
    }
}

}  // namespace
}  // namespace vs
