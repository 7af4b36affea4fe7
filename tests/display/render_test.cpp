/*
 * Renders news cards and the main window to images with grab(), saves them as PNG files and checks
 * single pixels or small areas by colour. The card tests put one known item into a store, fill a
 * card from it and compare the two stacking orders with and without a picture. The window test
 * places the panels so that they overlap, which lets one pixel show which of them lies on top.
 */
#include "artwork/artwork.h"
#include "controls.h"
#include "display/fill_card.h"
#include "display/hint_bar.h"
#include "display/loading_panel.h"
#include "display/main_frm.h"
#include "display/news_card.h"
#include "display_fixture.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::storeItem;
using test::TestPlatform;

const QColor kOrange(0xFF, 0x80, 0x00);

QString outputPath(const char* name)
{
    return QDir(QStringLiteral(VS_DISPLAY_OUTPUT_DIR)).filePath(QString::fromLatin1(name));
}

// A picture with a clear shape, so stretching and stacking show.
QImage itemPicture()
{
    // The flat green is what the card tests look for at (74, 100), so that point must stay clear
    // of the brown strip and the yellow circle after stretching.
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x7D, 0x32));
    QPainter p(&image);
    p.fillRect(0, 80, 160, 40, QColor(0x8D, 0x6E, 0x63));
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    p.setPen(Qt::NoPen);
    p.drawEllipse(110, 10, 30, 30);
    return image;
}

void storeKnownItem(NewsStore& news, bool withPicture)
{
    // The texts carry spaces at both ends, while the picture below is filed under the title
    // without them.
    storeItem(news, QStringLiteral("  Nova brv čez Savo odprta za pešce  "),
              QStringLiteral(" torek, 15. december 2026 12:30 "),
              QStringLiteral(" http://www.korvana.si/novice/brv "),
              QStringLiteral("  Po dveh letih gradnje so v torek odprli novo brv, ki "
                             "povezuje oba bregova reke. Kolesarji jo bodo lahko uporabljali "
                             "od januarja, ko bodo dokončali še dostopne poti.  "));
    if (withPicture)
        news.Pictures.add(QStringLiteral("Nova brv čez Savo odprta za pešce"), itemPicture());
    news.CurrentIndex = 1;
}

QImage renderCard(CardStacking stacking, bool withPicture, const char* file)
{
    NewsStore news;
    storeKnownItem(news, withPicture);
    NewsCard card(stacking);
    // Emptied first, so that a picture seen later can only come from FillCard.
    test::Child<ImageBox>(card, "Image1").clearPicture();
    FillCard(card, news);
    // RGB32 has no transparency, so pixels compare equal to plain opaque colours.
    const QImage image = card.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(outputPath(file));
    return image;
}

bool contains(const QImage& image, QRect area, QColor color)
{
    // QRect's bottom and right are inclusive: a top of 34 and a height of 24 end at row 57. The
    // area must lie inside the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

TEST(CardRendering, BandTitleAndCrossWithoutPicture)
{
    const QImage card = renderCard(CardStacking::Main, false, "card-main-no-picture.png");
    // The positions below are fixed, so a card of another size stops the test here.
    ASSERT_EQ(card.size(), QSize(470, 180));
    // Row 20 lies in the band, between #89A4C9 (row 12) and #4E71A3 (row 29).
    const QColor band = card.pixelColor(240, 20);
    // Only bounds are checked here, which leaves the exact blend between the two end colours open.
    EXPECT_LT(band.blue(), 0xC9);
    EXPECT_GT(band.blue(), 0xA3);
    EXPECT_GT(band.blue(), band.red());
    EXPECT_EQ(card.pixelColor(240, 12), QColor(0x89, 0xA4, 0xC9));
    EXPECT_EQ(card.pixelColor(240, 29), QColor(0x4E, 0x71, 0xA3));
    EXPECT_TRUE(contains(card, QRect(6, 34, 400, 24), kOrange));
    // The cross runs through the frame's middle; the silver lines edge it.
    EXPECT_EQ(card.pixelColor(74, 119), QColor(Qt::black));
    EXPECT_EQ(card.pixelColor(60, 63), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(card.pixelColor(5, 120), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(card.pixelColor(300, 60), QColor(0xFE, 0xFE, 0xFE));  // body

    // The secondary design stacks differently, yet the empty frame shows the cross too.
    const QImage dual = renderCard(CardStacking::DualMon, false, "card-dual-no-picture.png");
    EXPECT_EQ(dual.pixelColor(74, 119), QColor(Qt::black));
}

TEST(CardRendering, PictureCoversTheCrossAndStacksPerDesign)
{
    const QImage main = renderCard(CardStacking::Main, true, "card-main-picture.png");
    const QImage dual = renderCard(CardStacking::DualMon, true, "card-dual-picture.png");
    const QColor grass(0x2E, 0x7D, 0x32);
    for (const QImage* card : {&main, &dual})
        EXPECT_EQ(card->pixelColor(74, 100), grass);  // the cross is beneath the picture
    // The silver edges lie over the picture on the main card, under it on the other.
    EXPECT_EQ(main.pixelColor(60, 63), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(dual.pixelColor(60, 63), QColor(Qt::black));  // the frame's own border
    EXPECT_EQ(main.pixelColor(5, 120), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(dual.pixelColor(5, 120), QColor(Qt::black));
}

TEST(WindowRendering, MainWindowWithHintBarLoadingPanelAndCard)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    HintBar& bar = test::Child<HintBar>(form, "Picture2");
    form.resize(1024, 600);
    // Integer division puts the panel at (277, 247). At 470 by 105 it reaches (746, 351), over the
    // top left part of the card placed at (500, 330) below.
    test::Child<LoadingPanel>(form, "Picture3").move((1024 - 470) / 2, (600 - 105) / 2);
    form.setFeedLabel(QStringLiteral("http://www.korvana.si/feeds/00.xml"));
    form.setFillWidth(420 * 0.4);
    storeKnownItem(state.news, true);
    state.news.FeedText = QStringLiteral("<item>a");
    test::Child<NewsCard>(form, "Picture1").move(500, 330);
    form.showCurrentItem();
    // Tick 299 leaves the level at 29.9 and the grey at 225, and tick 300 prints in it; that is
    // the colour searched for in the bar below.
    for (int i = 0; i < 300; ++i)
        bar.fade();
    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(outputPath("mainfrm-1024x600.png"));

    EXPECT_EQ(shot.pixelColor(1000, 590), QColor(Qt::black));
    // The offsets mean that the picture's own corner lies at (3, 2) in the window, unscaled.
    EXPECT_EQ(shot.pixelColor(15, 15), test::Child<PicturePanel>(form, "Picture6").picture().pixelColor(12, 13));
    EXPECT_TRUE(contains(shot, QRect(35, 0, 600, 32), QColor(225, 225, 225)));
    // The loading panel lies over the card where they overlap.
    const QPoint inPanel = test::Child<LoadingPanel>(form, "Picture3").geometry().bottomRight() - QPoint(3, 3);
    // Confirms that the point is in the overlap; elsewhere the next check would say nothing about
    // stacking. The point is (743, 348), which is (466, 101) within the panel.
    EXPECT_TRUE(test::Child<NewsCard>(form, "Picture1").geometry().contains(inPanel));
    EXPECT_EQ(shot.pixelColor(inPanel), LoadArtwork(kLoadingArtwork).pixelColor(466, 101));
}

}  // namespace
}  // namespace vs
