// The whole saver on two monitors side by side: the secondary window on the
// right one goes on changing its card after Space, even when Space came
// while the refresh was still bringing in pictures.
//
// Xvfb offers one monitor only, so this runs on an Xorg server with the dummy
// video driver and two xrandr monitors.
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "timing.h"
#include "x_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace vs::e2e {
namespace {

using test::Route;

constexpr int kMonitorWidth = 1280;
constexpr int kMonitorHeight = 800;

// Far apart from each other and from the card's own colours.
const QList<QColor> kItemColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                    {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
constexpr int kPicturePixels = 8000;

// A card on a monitor, told apart by its picture's colour and place.
struct CardSighting {
    int colour = -1;
    QPoint topLeft;
    bool operator==(const CardSighting&) const = default;
};

CardSighting cardIn(const QImage& shot, QRect area)
{
    CardSighting best;
    int bestCount = 0;
    const QImage part = shot.copy(area).convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < kItemColours.size(); ++k) {
        const QColor& c = kItemColours[k];
        int n = 0;
        QRect box;
        for (int y = 0; y < part.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(part.constScanLine(y));
            for (int x = 0; x < part.width(); ++x) {
                const QRgb p = line[x];
                if (qAbs(qRed(p) - c.red()) <= 30 && qAbs(qGreen(p) - c.green()) <= 30
                    && qAbs(qBlue(p) - c.blue()) <= 30) {
                    ++n;
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        if (n >= kPicturePixels && n > bestCount) {
            bestCount = n;
            best = {k, box.topLeft()};
        }
    }
    return best;
}

class TwoMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display_.isRunning()) << display_.startError().toStdString();
        ASSERT_TRUE(display_.setMonitors({"*P 1280x800+0+0", "R 1280x800+1280+0"}));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(server_.start());
    }

    XorgDisplay display_;
    QTemporaryDir home_;
    test::TestHttpServer server_;
};

TEST_F(TwoMonitorTest, SpaceDuringTheRefreshLeavesTheRightMonitorChangingCards)
{
    // Six items whose pictures all take 8 s: Space comes while they load.
    constexpr int kPictureDelayMs = 8000;
    QList<test::FeedItem> feed;
    for (int k = 0; k < kItemColours.size(); ++k) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(k);
        Route picture = Route::ok(test::JpegBytes(kItemColours[k]), "image/jpeg");
        picture.delayMs = kPictureDelayMs;
        server_.setRoute(path, picture);
        feed.append({"Novica " + QByteArray::number(k + 1), server_.url(path).toLatin1()});
    }
    server_.setRoute("/feed.xml", Route::ok(test::FeedBytes(feed), "application/rss+xml"));
    // Changes every 11 s, the shortest interval the dialog offers.
    ASSERT_TRUE(WriteSettingsFile(home_.path(), {{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "10"}, {"Kanal", "0"},
                                                 {"Link", server_.url("/feed.xml")}}));

    // The browser only writes down what it was given.
    const QString browser = home_.filePath("browser.sh");
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + home_.filePath("opened.txt").toLocal8Bit() + "'\n");
    }
    QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The pointer rests where it sets no baseline, away from the right monitor.
    ASSERT_TRUE(moveMouse(display_.name(), 0, 0));

    XClient x(display_.name());
    ASSERT_TRUE(x.isOpen());
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path(), {{"BROWSER", browser}});
    ASSERT_TRUE(saver.start({"/s"}));
    auto viewable = [&](const QString& title) {
        for (quint64 w : x.findByTitle(title)) {
            if (x.isViewable(w))
                return w;
        }
        return quint64(0);
    };
    ASSERT_TRUE(waitUntil([&] { return viewable("Zelmora") != 0; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return server_.requestCount("/p/0.jpg") > 0; }, 15000))
        << server_.requests().join(' ').toStdString();
    QElapsedTimer sinceFirstPicture;
    sinceFirstPicture.start();
    // The right window has passed its probe; the left one landed on the primary monitor.
    QThread::msleep(1500);
    const quint64 right = viewable("Dual_Monitor_[1]");
    ASSERT_NE(right, 0u) << "the right window did not stay";
    EXPECT_EQ(x.geometry(right), QRect(kMonitorWidth, 0, kMonitorWidth, kMonitorHeight));
    EXPECT_EQ(viewable("Dual_Monitor_[0]"), 0u);

    ASSERT_TRUE(sendKey(display_.name(), "space"));
    ASSERT_TRUE(test::WithinMs("Space before the pictures", sinceFirstPicture.elapsed(), kPictureDelayMs - 1000));
    ASSERT_TRUE(waitUntil([&] { return viewable("Zelmora") == 0; }, 3000)) << "Space did not hide the main window";

    // The refresh ends about 6 s after Space, then a card shows and changes
    // 11 s later: two different cards within 25 s.
    QElapsedTimer sinceSpace;
    sinceSpace.start();
    const QRect rightMonitor(kMonitorWidth, 0, kMonitorWidth, kMonitorHeight);
    QList<std::pair<qint64, CardSighting>> cards;
    waitUntil([&] {
        const QImage shot = grabScreen(display_.name(), home_.path());
        if (shot.isNull())
            return false;
        const CardSighting now = cardIn(shot, rightMonitor);
        if (now.colour >= 0 && (cards.isEmpty() || !(cards.back().second == now)))
            cards.append({sinceSpace.elapsed(), now});
        return cards.size() >= 2;
    }, 25000);
    for (const auto& [ms, card] : cards)
        std::cout << "[ figure   ] " << ms << " ms after Space the right monitor shows the picture of item "
                  << card.colour + 1 << "\n";
    ASSERT_FALSE(cards.isEmpty()) << "the right monitor showed no card in 25 s after Space";
    EXPECT_GE(cards.size(), 2) << "the right monitor's card did not change in 25 s after Space";
    EXPECT_TRUE(saver.running()) << "the saver waits after Space";
}

}  // namespace
}  // namespace vs::e2e
