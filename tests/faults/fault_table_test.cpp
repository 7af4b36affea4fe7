// Bad networks and bad data against the running saver: for each fault the
// saver keeps running, answers a key within a second even while a download
// hangs, shows what the rules say, and leaves no temporary file.
#include "controls.h"
#include "fault_fixture.h"
#include "hostile_feeds.h"
#include "process_memory.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "timing.h"

#include "display/news_card.h"
#include "feed/limits.h"
#include "feed/read/news_record.h"
#include "feed/fetch/picture_loader.h"
#include "feed/fetch/temp_registry.h"
#include "feed/read/text_scan.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::Behaviour;
using test::Route;

const QString kOfflineTitle = QStringLiteral("Ni povezave z internetom");

enum class Shows {
    OfflineItem,       // the offline item with its picture
    ItemNoPicture,     // a feed item, no picture
    EmptyCard,         // no item stored: the card keeps the record it had, here none
};

struct FaultCase {
    const char* name;
    std::function<void(test::TestHttpServer&)> serve;
    Shows shows;
    int items;  // stored items afterwards
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

QByteArray Feed(const QList<test::FeedItem>& items) { return test::FeedBytes(items); }

Route Slow(Route r, Behaviour b, int dripMs = 100)
{
    r.behaviour = b;
    r.dripMs = dripMs;
    return r;
}

// Bytes of every value but '<', so that no item marker can appear by chance.
QByteArray Garbage(int size)
{
    QRandomGenerator random(20261215);
    QByteArray bytes(size, '\0');
    for (char& b : bytes) {
        do
            b = char(random.bounded(256));
        while (b == '<');
    }
    return bytes;
}

// A real JPEG whose frame header is rewritten to claim width x height.
QByteArray JpegClaiming(int width, int height)
{
    QByteArray jpeg = test::JpegBytes(Qt::green, {16, 16});
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof >= 0) {
        jpeg[sof + 5] = char(height >> 8), jpeg[sof + 6] = char(height & 0xFF);
        jpeg[sof + 7] = char(width >> 8), jpeg[sof + 8] = char(width & 0xFF);
    }
    return jpeg;
}

// A JPEG whose headers are intact and whose scan is noise, cut short.
QByteArray CorruptJpeg()
{
    const QByteArray jpeg = test::JpegBytes(Qt::blue);
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return jpeg.left(scan + 12) + Garbage(500);
}

void FeedWithPicture(test::TestHttpServer& s, const QByteArray& picture)
{
    s.setRoute("/pic.jpg", Route::ok(picture, "image/jpeg"));
    s.setRoute("/feed.xml", Route::ok(Feed({{"Prva", s.url("/pic.jpg").toLatin1()}})));
}

const FaultCase kFaults[] = {
    {"DroppedMidTransfer",
     [](auto& s) { s.setRoute("/feed.xml", Slow(Route::ok(Feed({{"Prva", {}}})), Behaviour::DropMidway)); },
     Shows::OfflineItem, 1},
    {"DripsOneByteASecond",
     [](auto& s) { s.setRoute("/feed.xml", Slow(Route::ok(Feed({{"Prva", {}}})), Behaviour::Drip, 1000)); },
     Shows::OfflineItem, 1},
    {"TenThousandItems",
     [](auto& s) {
         QList<test::FeedItem> items;
         for (int i = 1; i <= 10000; ++i)
             items.append({"Novica " + QByteArray::number(i), {}});
         s.setRoute("/feed.xml", Route::ok(Feed(items)));
     },
     Shows::ItemNoPicture, 10000},
    {"OneTenMegabyteItem",
     [](auto& s) {
         test::FeedItem item{"Prva", {}};
         item.description = QByteArray(10 * 1024 * 1024, 'x');
         s.setRoute("/feed.xml", Route::ok(Feed({item})));
     },
     Shows::ItemNoPicture, 1},
    // Items built to make a reader run back over what it read, or nest
    // without end: read on the worker, cut at their bound, the keys answered.
    {"TenMegabyteSelfClosingFields",
     [](auto& s) { s.setRoute("/feed.xml", Route::ok(test::HostileFeedBytes("SelfClosingFields", 10 * 1024 * 1024))); },
     Shows::ItemNoPicture, 1},
    {"TenMegabyteNestedElements",
     [](auto& s) { s.setRoute("/feed.xml", Route::ok(test::HostileFeedBytes("NestedElements", 10 * 1024 * 1024))); },
     Shows::ItemNoPicture, 1},
    {"BinaryGarbage", [](auto& s) { s.setRoute("/feed.xml", Route::ok(Garbage(256 * 1024))); },
     Shows::EmptyCard, 0},
    {"RedirectLoop",
     [](auto& s) {
         s.setRoute("/feed.xml", Route::redirect("/loop"));
         s.setRoute("/loop", Route::redirect("/feed.xml"));
     },
     Shows::OfflineItem, 1},
    {"PictureDripsOneByteASecond",
     [](auto& s) {
         FeedWithPicture(s, {});
         s.setRoute("/pic.jpg", Slow(Route::ok(test::JpegBytes(Qt::red), "image/jpeg"), Behaviour::Drip, 1000));
     },
     Shows::ItemNoPicture, 1},
    {"CorruptJpeg", [](auto& s) { FeedWithPicture(s, CorruptJpeg()); }, Shows::ItemNoPicture, 1},
    {"JpegClaims30000x30000", [](auto& s) { FeedWithPicture(s, JpegClaiming(30000, 30000)); },
     Shows::ItemNoPicture, 1},
};

class FaultTableTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(server_.start());
        GetParam().serve(server_);
    }

    QString tempDir() const { return temp_.path() + '/'; }

    QTemporaryDir temp_;
    test::TestHttpServer server_;
};

const char* ShowsName(Shows s)
{
    switch (s) {
    case Shows::OfflineItem: return "offline item";
    case Shows::ItemNoPicture: return "item without picture";
    case Shows::EmptyCard: return "empty card";
    }
    return "";
}

TEST_P(FaultTableTest, KeepsRunningAnswersKeysShowsTheRuleAndLeavesNoFile)
{
    const FaultCase& c = GetParam();
    test::FaultRun run(tempDir(), server_.url("/feed.xml"));

    // The first tick refreshes; a key comes while it works.
    const qint64 started = test::steadyMs();
    run.postKeyAfter(300);
    ASSERT_TRUE(run.tickAndWait()) << "the refresh never ended";
    const qint64 refreshMs = test::steadyMs() - started;
    ASSERT_TRUE(run.waitForKey(5000)) << "the key was never handled";
    const qint64 latency = run.keyHandledAt - run.keyPostedAt;
    EXPECT_TRUE(test::WithinMs("key during the refresh", latency, test::kKeyAnswerMs));

    // The change interval later the engine puts an item on the card.
    run.clock.advanceSeconds(qint64(run.state.settings.ChangeSeconds) + 1);
    run.engine->tick();
    QApplication::processEvents();

    EXPECT_FALSE(run.session->hasEnded());
    EXPECT_TRUE(run.main().isVisible());
    EXPECT_EQ(run.state.news.Items.size(), c.items);
    NewsCard& card = test::Child<NewsCard>(run.main(), "Picture1");
    // A record never filled holds NUL characters, not text.
    const QString title = TrimSpaces(QString(test::Child<DesignLabel>(card, "Label1").text()).remove(QChar(0)));
    EXPECT_TRUE(card.isVisible());
    switch (c.shows) {
    case Shows::OfflineItem:
        EXPECT_EQ(title, kOfflineTitle);
        EXPECT_TRUE(test::Child<ImageBox>(card, "Image1").hasPicture());
        break;
    case Shows::ItemNoPicture:
        EXPECT_FALSE(title.isEmpty());
        EXPECT_NE(title, kOfflineTitle);
        EXPECT_FALSE(test::Child<ImageBox>(card, "Image1").hasPicture());
        EXPECT_EQ(run.state.news.Pictures.count(), 0);
        break;
    case Shows::EmptyCard:
        EXPECT_TRUE(title.isEmpty()) << qPrintable(title);
        EXPECT_FALSE(test::Child<ImageBox>(card, "Image1").hasPicture());
        break;
    }
    EXPECT_EQ(test::FilesIn(temp_.path()), QStringList());
    EXPECT_EQ(TrackedTempFileCount(), 0);

    std::printf("fault-table | %s | longest download %lld ms | refresh %lld ms | key after %lld ms | "
                "%d items | card: %s \"%s\"\n",
                c.name, static_cast<long long>(run.downloads.longestMs()), static_cast<long long>(refreshMs),
                static_cast<long long>(latency), int(run.state.news.Items.size()), ShowsName(c.shows),
                qPrintable(title.left(40)));
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A 10 MB item is cut to the record's widths, not refused.
TEST(FaultRecord, TenMegabyteDescriptionIsCutToItsField)
{
    QTemporaryDir temp;
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    test::FeedItem item{"Prva", {}};
    item.description = QByteArray(10 * 1024 * 1024, 'x');
    server.setRoute("/feed.xml", Route::ok(test::FeedBytes({item})));
    test::FaultRun run(temp.path() + '/', server.url("/feed.xml"));
    ASSERT_TRUE(run.tickAndWait());
    ASSERT_EQ(run.state.news.Items.size(), 1);
    NewsRecord record;
    UnpackRecord(record, run.state.news.Items.at(0));
    EXPECT_EQ(record.Description(), QString(3000, 'x'));
}

// A feed as large as a download may be, of nothing but items of one letter
// (an item with nothing to show is not stored at all): stored in full it
// would take gigabytes. The saver stays small and answers keys.
TEST(FaultMemory, FeedOfMillionsOfTinyItemsStaysSmallAndAnswersKeys)
{
    QTemporaryDir temp;
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    const QByteArray head = "<rss><channel><title>Prazno</title>";
    const QByteArray item = "<item><title>x</title></item>";
    QByteArray feed = head;
    feed.reserve(16 * 1024 * 1024);
    while (feed.size() + item.size() < 16 * 1024 * 1024 - 1024)
        feed += item;
    const qsizetype items = (feed.size() - head.size()) / item.size();
    server.setRoute("/feed.xml", Route::ok(feed + "</channel></rss>"));
    feed = QByteArray();

    test::FaultRun run(temp.path() + '/', server.url("/feed.xml"));
    const bool peakKnown = !test::kUnderAsan && test::ResetPeakResident();
    run.postKeyAfter(300);
    ASSERT_TRUE(run.tickAndWait()) << "the refresh never ended";
    ASSERT_TRUE(run.waitForKey(5000)) << "the key was never handled";
    EXPECT_TRUE(test::WithinMs("key during the take-in", run.keyHandledAt - run.keyPostedAt, test::kKeyAnswerMs));
    EXPECT_EQ(run.state.news.Items.size(), 10000);
    const qint64 peak = test::PeakResidentBytes();
    std::printf("fault-memory | %lld tiny items | %lld stored | peak resident %lld MB\n",
                static_cast<long long>(items), static_cast<long long>(run.state.news.Items.size()),
                static_cast<long long>(peak / (1024 * 1024)));
    if (peakKnown) {
        EXPECT_LT(peak, 300LL * 1024 * 1024);
    }
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
}

// Ten thousand items, each with a picture of its own at an address that
// changes at every refresh: each refresh downloads no more than its limit,
// the pictures held stay within the budget, and the saver answers keys and
// stays under 300 MB. CTest runs this once more on a 2x display
// (QT_SCALE_FACTOR=2), where every picture takes four times the bytes.
TEST(FaultMemory, TenThousandItemsWithPicturesOfTheirOwnStayWithinTheBudget)
{
    QTemporaryDir temp;
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.setRoute("/p.jpg", Route::ok(test::JpegBytes(Qt::green, {640, 480}), "image/jpeg"));
    constexpr int kItems = 10000;
    const auto serveFeed = [&server](int refresh) {
        QList<test::FeedItem> items;
        for (int i = 1; i <= kItems; ++i)
            items.append({"Novica " + QByteArray::number(i),
                          server.url(QStringLiteral("/p.jpg?r=%1&i=%2").arg(refresh).arg(i)).toLatin1()});
        server.setRoute("/feed.xml", Route::ok(test::FeedBytes(items)));
    };

    test::FaultRun run(temp.path() + '/', server.url("/feed.xml"));
    const qreal ratio = run.main().devicePixelRatioF();
    EXPECT_EQ(ratio, qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0);
    const QSize shown = (QSizeF(kShownPictureSize) * ratio).toSize();
    const int budget = int(std::min<qint64>(limits::kMaxPicturesHeld,
                                            limits::kMaxPictureBytes / (qint64(shown.width()) * shown.height() * 4)));
    const int expected = std::min(budget, limits::kMaxPictureDownloadsPerRefresh);
    const bool peakKnown = !test::kUnderAsan && test::ResetPeakResident();
    constexpr int kRefreshes = 2;
    for (int refresh = 1; refresh <= kRefreshes; ++refresh) {
        SCOPED_TRACE(refresh);
        serveFeed(refresh);
        run.clock.advanceMinutes(qint64(run.state.settings.RefreshMinutes) + 1);
        if (refresh == 1)
            run.postKeyAfter(300);
        const int requests = int(server.requests().size());
        ASSERT_TRUE(run.tickAndWait()) << "the refresh never ended";
        EXPECT_EQ(run.state.news.Items.size(), kItems);
        EXPECT_EQ(run.state.news.Pictures.count(), expected);
        EXPECT_EQ(server.requests().size(), requests + 1 + expected);
        const QImage first = run.state.news.Pictures.get("Novica 1");
        EXPECT_EQ(first.size(), shown);
        EXPECT_TRUE(run.state.news.Pictures.get(QStringLiteral("Novica %1").arg(expected + 1)).isNull());
    }
    ASSERT_TRUE(run.waitForKey(5000)) << "the key was never handled";
    EXPECT_TRUE(test::WithinMs("key during the take-in", run.keyHandledAt - run.keyPostedAt, test::kKeyAnswerMs));
    const qint64 peak = test::PeakResidentBytes();
    std::printf("fault-memory | %d items with pictures of their own, %d refreshes, ratio %.1f | %d pictures "
                "held of a budget of %d | peak resident %lld MB\n",
                kItems, kRefreshes, ratio, run.state.news.Pictures.count(), budget,
                static_cast<long long>(peak / (1024 * 1024)));
    if (peakKnown) {
        EXPECT_LT(peak, 300LL * 1024 * 1024);
    }
    EXPECT_FALSE(run.session->hasEnded());
    EXPECT_EQ(test::FilesIn(temp.path()), QStringList());
}

}  // namespace
}  // namespace vs
