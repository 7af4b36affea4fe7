// A few network faults against the whole saver, full screen on a virtual
// display: it shows what the rules say, pages on Right, ends on another key
// within a second, and leaves no temporary file.
#include "e2e_fixture.h"
#include "hostile_feeds.h"
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "timing.h"

#include <QElapsedTimer>
#include <cstdio>

namespace vs::e2e {
namespace {

using test::Route;

// The offline item's picture is this red; a card's body is white.
const QColor kOfflineRed(0xD6, 0x4A, 0x52);
constexpr int kPicturePixels = 8000;

struct WholeFault {
    const char* name;
    std::function<void(test::TestHttpServer&)> serve;
    bool offline;  // else: an item without its picture
};

void PrintTo(const WholeFault& c, std::ostream* os) { *os << c.name; }

QByteArray HugeJpeg()
{
    QByteArray jpeg = test::JpegBytes(Qt::green, {16, 16});
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[sof + 5] = char(0x75), jpeg[sof + 6] = char(0x30);  // 30000 high
    jpeg[sof + 7] = char(0x75), jpeg[sof + 8] = char(0x30);  // 30000 wide
    return jpeg;
}

const WholeFault kWholeFaults[] = {
    {"DroppedMidTransfer",
     [](auto& s) {
         Route r = Route::ok(test::FeedBytes({{"Prva", {}}}));
         r.behaviour = test::Behaviour::DropMidway;
         s.setRoute("/feed.xml", r);
     },
     true},
    {"RedirectLoop",
     [](auto& s) {
         s.setRoute("/feed.xml", Route::redirect("/loop"));
         s.setRoute("/loop", Route::redirect("/feed.xml"));
     },
     true},
    {"JpegClaims30000x30000",
     [](auto& s) {
         s.setRoute("/pic.jpg", Route::ok(HugeJpeg(), "image/jpeg"));
         s.setRoute("/feed.xml", Route::ok(test::FeedBytes({{"Prva", s.url("/pic.jpg").toLatin1()}})));
     },
     false},
};

class WholeProgramFaultTest : public E2eTest, public ::testing::WithParamInterface<WholeFault> {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        GetParam().serve(server_);
        writeSettings({{"Link", server_.url("/feed.xml")}});
    }

    bool key(const QString& name)
    {
        return sendKey(display_.name(), name);
    }

    test::TestHttpServer server_;
};

TEST_P(WholeProgramFaultTest, ShowsTheRulePagesAndEndsOnAKey)
{
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return server_.requestCount("/feed.xml") > 0; }, 15000));

    // The card comes up: the offline item with its red picture, or a white
    // card body with no red at all.
    EXPECT_TRUE(waitUntil([&] {
        const QImage screen = grabScreen(display_.name(), home_.path());
        if (screen.isNull())
            return false;
        const int red = pixelsNear(screen, kOfflineRed, 30);
        return GetParam().offline ? red >= kPicturePixels : red == 0 && pixelsNear(screen, Qt::white, 5) >= 20000;
    }, 15000)) << "the card does not show what the rules say";

    ASSERT_TRUE(key("Right"));
    EXPECT_FALSE(saver.process.waitForFinished(1000)) << "Right ended the saver";
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(key("q"));
    ASSERT_TRUE(saver.process.waitForFinished(5000));
    EXPECT_TRUE(test::WithinMs("end on a key", t.elapsed(), 1000 + 500));  // xdotool itself takes a moment
    EXPECT_TRUE(saver.endedCleanly());
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Faults, WholeProgramFaultTest, ::testing::ValuesIn(kWholeFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The worst of the feeds built to exhaust a reader, as large as a download
// may be: a key pressed while the saver takes it in ends it at once, since
// the window's thread only files what the reader's worker hands over.
TEST_F(E2eTest, KeyDuringTheTakeInOfAHostileFeedEndsTheSaver)
{
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.setRoute("/feed.xml", Route::ok(test::HostileFeedBytes("NestedElements", 16 * 1024 * 1024 - 4096)));
    writeSettings({{"Link", server.url("/feed.xml")}});
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return server.answeredCount("/feed.xml", 200) > 0; }, 15000));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(sendKey(display_.name(), "q"));
    ASSERT_TRUE(saver.process.waitForFinished(10000));
    std::printf("hostile take-in | the saver ended %lld ms after the key was sent\n", static_cast<long long>(t.elapsed()));
    // Idle, xdotool and the end take a few hundred milliseconds.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(saver.endedCleanly());
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

}  // namespace
}  // namespace vs::e2e
