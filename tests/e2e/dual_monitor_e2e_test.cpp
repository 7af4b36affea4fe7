// The whole saver on two monitors side by side: the secondary window on the
// right one goes on changing its card after Space, even when Space came
// while the refresh was still bringing in pictures.
//
// Xvfb offers one monitor only, so this runs on an Xorg server with the dummy
// video driver and a second output placed to the right with xrandr; the test
// is skipped where that server cannot start.
#include "saver_process.h"
#include "slideshow_fixture.h"
#include "test_http_server.h"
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

const char kDummyConfig[] = R"(Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 800
    Modes "1280x800"
  EndSubSection
EndSection
)";

bool runX(const QString& displayName, const QString& tool, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An X server with two 1280 x 800 monitors, the primary at 0, 0 and the
// second right of it; stopped on destruction.
class TwoMonitorDisplay {
public:
    TwoMonitorDisplay() { error_ = start(); }
    ~TwoMonitorDisplay()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(2000);
        }
    }

    bool isRunning() const { return error_.isEmpty(); }
    QString name() const { return name_; }
    QString error() const { return error_; }

private:
    // Empty when the server runs with both monitors, else why not.
    QString start()
    {
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        QFile conf(dir_.filePath("xorg.conf"));
        if (!conf.open(QIODevice::WriteOnly) || conf.write(kDummyConfig) < 0)
            return QStringLiteral("cannot write the server's configuration");
        conf.close();
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start("Xorg", {"-displayfd", "1", "-config", conf.fileName(), "-logfile", dir_.filePath("log"),
                               "-noreset", "-nolisten", "tcp"});
        if (!server_.waitForStarted(15000))
            return "Xorg did not start: " + server_.errorString();
        QByteArray out;
        waitUntil([&] {
            server_.waitForReadyRead(100);
            out += server_.readAllStandardOutput();
            return out.contains('\n') || server_.state() == QProcess::NotRunning;
        }, 15000);
        if (out.trimmed().isEmpty())
            return "Xorg gave no display: " + QString::fromLocal8Bit(server_.readAllStandardError().right(2000));
        name_ = ':' + QString::fromLatin1(out.trimmed());
        const QString mode = QStringLiteral("%1x%2").arg(kMonitorWidth).arg(kMonitorHeight);
        runX(name_, "xrandr", {"--addmode", "DUMMY1", mode});
        QByteArray monitors;
        if (!runX(name_, "xrandr", {"--output", "DUMMY1", "--mode", mode, "--right-of", "DUMMY0"})
            || !runX(name_, "xrandr", {"--listmonitors"}, &monitors) || !monitors.startsWith("Monitors: 2"))
            return "no second monitor: " + QString::fromLocal8Bit(monitors);
        return {};
    }

    QTemporaryDir dir_;
    QProcess server_;
    QString name_;
    QString error_;
};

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
        if (!display_.isRunning())
            GTEST_SKIP() << "two monitors are not available: " << display_.error().toStdString();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(server_.start());
    }

    TwoMonitorDisplay display_;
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
    QDir(home_.path()).mkpath("config");
    QFile ini(home_.filePath("config/Zelmora.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Nastavitve]\nPoveziSstreznikom=99\nZamenjajNovico=10\nKanal=0\nLink="
              + server_.url("/feed.xml").toLatin1() + "\n");
    ini.close();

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
    ASSERT_LT(sinceFirstPicture.elapsed(), kPictureDelayMs - 1000) << "Space came after the pictures";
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
