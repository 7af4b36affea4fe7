// The whole saver while a refresh brings in slow pictures: paging during the
// loading must not mix the pictures up, and an end in the middle of it
// (a key, SIGTERM) is a normal exit that leaves no temporary file.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "timing.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <sstream>

namespace vs::e2e {
namespace {

using test::Route;

// Far apart in at least one channel, and far from the card's own colours
// (white body, orange title, blue header and footer).
const QList<QColor> kItemColours = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255},
    {128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {128, 128, 0}, {0, 128, 128}, {128, 0, 128},
};
const QColor kTitleOrange(0xFF, 0x80, 0x00);
const QColor kProgressFill(0x32, 0x8A, 0xBE);
// The card's picture frame is 147 x 111 pixels; most of it must show.
constexpr int kPicturePixels = 8000;

bool near(QRgb p, const QColor& c, int tolerance)
{
    return qAbs(qRed(p) - c.red()) <= tolerance && qAbs(qGreen(p) - c.green()) <= tolerance
        && qAbs(qBlue(p) - c.blue()) <= tolerance;
}

// What one screenshot shows: the title's orange, the progress fill, and the
// item colour that covers most of the screen.
struct Look {
    bool ok = false;
    int orange = 0;
    int fill = 0;
    int colour = -1;  // index into kItemColours, -1 when no picture shows
    int colourPixels = 0;
};

Look look(const QString& displayName, const QString& dir)
{
    const QImage shot = grabScreen(displayName, dir).convertToFormat(QImage::Format_RGB32);
    Look l;
    if (shot.isNull())
        return l;
    l.ok = true;
    QList<int> counts(kItemColours.size(), 0);
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = line[x];
            if (qRed(p) + qGreen(p) + qBlue(p) < 60)
                continue;  // the black background
            l.orange += near(p, kTitleOrange, 40) ? 1 : 0;
            l.fill += near(p, kProgressFill, 12) ? 1 : 0;
            for (int k = 0; k < kItemColours.size(); ++k)
                counts[k] += near(p, kItemColours[k], 30) ? 1 : 0;
        }
    }
    const auto best = std::max_element(counts.begin(), counts.end());
    if (*best >= kPicturePixels) {
        l.colour = int(best - counts.begin());
        l.colourPixels = *best;
    }
    return l;
}

// xdotool presses the key `times` times, `gapMs` apart, in one call.
bool pressKeys(const QString& displayName, const QString& key, int times, int gapMs)
{
    QStringList args = {"key", "--delay", QString::number(gapMs)};
    for (int i = 0; i < times; ++i)
        args << key;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", displayName);
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    return p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class RefreshE2eTest : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
    }

    // Item k is titled "Novica " + k + 1 letters W, so a longer title means a
    // later item; its picture is kItemColours[k] at /p/k.jpg, answered after
    // delayMs(k). No automatic refresh or change comes while the test runs.
    void serveFeed(int items, const std::function<int(int)>& delayMs)
    {
        QList<test::FeedItem> feed;
        for (int k = 0; k < items; ++k) {
            const QString path = QStringLiteral("/p/%1.jpg").arg(k);
            Route picture = Route::ok(test::JpegBytes(kItemColours[k % kItemColours.size()]), "image/jpeg");
            picture.delayMs = delayMs(k);
            server_.setRoute(path, picture);
            feed.append({"Novica " + QByteArray(k + 1, 'W'), server_.url(path).toLatin1(),
                         "http://portal.test/" + QByteArray::number(k)});
        }
        server_.setRoute("/feed.xml", Route::ok(test::FeedBytes(feed), "application/rss+xml"));
        writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "99"}, {"Kanal", "0"},
                       {"Link", server_.url("/feed.xml")}});
    }

    bool allPicturesAsked(int items) const
    {
        for (int k = 0; k < items; ++k) {
            if (server_.requestCount(QStringLiteral("/p/%1.jpg").arg(k)) == 0)
                return false;
        }
        return true;
    }

    // Full screen, until the window shows and the first picture was asked for.
    void startUntilFirstPicture(SaverProcess& saver)
    {
        ASSERT_TRUE(saver.start({"/s"}));
        ASSERT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, 15000));
        ASSERT_TRUE(waitUntil([&] { return server_.requestCount("/p/0.jpg") > 0; }, 15000))
            << server_.requests().join(' ').toStdString();
    }


    test::TestHttpServer server_;
};

// Right pressed ten times while twelve pictures arrive out of item order;
// afterwards twelve presses of Right visit every item once, and each shown
// card must carry its own item's picture.
TEST_F(RefreshE2eTest, PagingWhilePicturesLoadLeavesEveryItemWithItsOwnPicture)
{
    constexpr int kItems = 12;
    // 2.3 to 2.5 s, later items of each three first: the ten presses take
    // about 0.9 s, and a busy machine must still finish them in time.
    constexpr int kRoundMs = 2300;
    serveFeed(kItems, [](int k) { return kRoundMs + 100 * (2 - k % 3); });
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_NO_FATAL_FAILURE(startUntilFirstPicture(saver));
    QElapsedTimer sinceFirstPicture;
    sinceFirstPicture.start();
    ASSERT_TRUE(pressKeys(display_.name(), "Right", 10, 80));
    // The pictures come in two rounds of at least kRoundMs each.
    ASSERT_TRUE(test::WithinMs("presses before the pictures", sinceFirstPicture.elapsed(), 2 * kRoundMs));

    // The refresh has ended when every picture was asked for and the
    // progress fill is gone; a card is on show from the presses.
    ASSERT_TRUE(waitUntil([&] { return allPicturesAsked(kItems); }, 15000));
    Look before;
    ASSERT_TRUE(waitUntil([&] {
        before = look(display_.name(), home_.path());
        return before.ok && before.fill < 100 && before.orange > 100;
    }, 15000)) << "fill " << before.fill << ", orange " << before.orange;

    QList<Look> seen;
    for (int press = 0; press < kItems; ++press) {
        ASSERT_TRUE(sendKey(display_.name(), "Right"));
        // Each title differs in length, so its orange count tells that the
        // card was filled anew; two equal looks in a row tell it is painted.
        Look now, previous;
        const bool settled = waitUntil([&] {
            previous = now;
            now = look(display_.name(), home_.path());
            return now.ok && now.orange != before.orange && now.orange == previous.orange
                && now.colour == previous.colour;
        }, 8000);
        ASSERT_TRUE(settled) << "press " << press + 1 << " did not show another card";
        seen << now;
        before = now;
    }
    ASSERT_TRUE(saver.running());

    // The item on show is the rank of its title's orange count.
    QList<int> oranges;
    for (const Look& l : seen)
        oranges << l.orange;
    QList<int> sorted = oranges;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
        << "two presses showed titles of the same length";
    std::ostringstream table;
    QList<int> items;
    for (const Look& l : seen) {
        items << int(sorted.indexOf(l.orange));
        table << "  item " << items.back() + 1 << " shows the picture of "
              << (l.colour < 0 ? std::string("no item") : "item " + std::to_string(l.colour + 1)) << "\n";
    }
    for (int j = 1; j < items.size(); ++j)
        EXPECT_EQ(items[j], (items[j - 1] + 1) % kItems) << "Right moved by more than one\n" << table.str();
    for (int j = 0; j < seen.size(); ++j)
        EXPECT_EQ(seen[j].colour, items[j]) << table.str();
}

struct EndCase {
    const char* name;
    std::function<bool(SaverProcess&, const QString& displayName)> end;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const EndCase kEndCases[] = {
    {"Key", [](SaverProcess&, const QString& displayName) { return sendKey(displayName, "a"); }},
    {"Sigterm", [](SaverProcess& saver, const QString&) {
         return ::kill(pid_t(saver.process.processId()), SIGTERM) == 0;
     }},
};

class EndDuringRefreshTest : public RefreshE2eTest, public ::testing::WithParamInterface<EndCase> {};

// Twelve pictures that take 6 s each: the end comes 1.5 s into them, while
// their downloads are running and their files exist. An end that waited even
// for the running downloads alone would take 4.5 s.
TEST_P(EndDuringRefreshTest, ExitsNormallyAndLeavesNoTemporaryFile)
{
    constexpr int kItems = 12;
    serveFeed(kItems, [](int) { return 6000; });
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_NO_FATAL_FAILURE(startUntilFirstPicture(saver));
    QElapsedTimer sinceFirstPicture;
    sinceFirstPicture.start();
    QThread::msleep(1500);
    const QStringList during = test::RunTempFiles(home_.path());
    ASSERT_FALSE(during.isEmpty()) << "no picture file exists in the middle of the pictures";
    ASSERT_TRUE(test::WithinMs("end asked before the pictures", sinceFirstPicture.elapsed(), 5000));

    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(GetParam().end(saver, display_.name()));
    ASSERT_TRUE(saver.process.waitForFinished(8000)) << "still running 8 s after the end was asked for";
    const qint64 ms = t.elapsed();
    std::cout << "[ figure   ] " << GetParam().name << " in the middle of the refresh ended it after " << ms
              << " ms; " << during.size() << " temporary files existed\n";
    EXPECT_TRUE(test::WithinMs("end in the middle of the refresh", ms, 3000));
    EXPECT_EQ(saver.process.exitStatus(), QProcess::NormalExit) << "killed by a signal";
    EXPECT_EQ(saver.process.exitCode(), 0);
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList()) << "files then: " << during.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, EndDuringRefreshTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vs::e2e
