// Starts of the saver one after another against the loopback server, each
// a fresh refresh cycle and fresh stores on the same cache folder: a second
// start asks only what the freshness rules leave open.
#include "refresh_fixture.h"

#include "feed/fetch/disk_cache.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vs {
namespace {

using test::Route;

const QString kOffline = QStringLiteral("Ni povezave z internetom");

class KeptBetweenRunsTest : public test::RefreshFixture {
protected:
    void SetUp() override
    {
        RefreshFixture::SetUp();
        cacheDir_ = temp_.filePath("cache/vitrasol");
        newState();
    }

    void TearDown() override
    {
        endRun();
        RefreshFixture::TearDown();
    }

    void newState()
    {
        state_ = SaverState{};
        state_.TempDir = temp_.path() + '/';
        state_.CacheDir = cacheDir_;
        state_.settings.FeedUrl = server_.url("/feed.xml");
    }

    // The run ends once its writes are done, as a saver that ran on for a while.
    void endRun()
    {
        if (!cycle_)
            return;
        EXPECT_TRUE(test::RunEventsUntil([&] { return !cycle_->isKeeping(); })) << "writes never ended";
        cycle_.reset();
    }

    // The next start: a new process has nothing of the last one but the cache.
    void nextRun(qint64 minutesLater)
    {
        endRun();
        newState();
        clock_.advanceMinutes(minutesLater);
    }

    void serveFeed(const QList<test::FeedItem>& items)
    {
        feed_ = Route::ok(test::FeedBytes(items), "application/rss+xml");
        feed_.etag = "\"feed-" + QByteArray::number(qHash(feed_.body)) + "\"";
        server_.setRoute("/feed.xml", feed_);
    }

    const test::ReceivedRequest lastRequestOf(const QString& path) const
    {
        const std::vector<test::ReceivedRequest> all = server_.received();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->path == path)
                return *it;
        }
        return {};
    }
    QStringList entryFiles() const { return QDir(cacheDir_).entryList({"*.entry"}, QDir::Files); }

    QString cacheDir_;
    Route feed_;  // as last served
};

// Noise does not compress: a picture of this kind keeps its full size
// (147 x 111 x 3 bytes) in the cache.
QByteArray NoisyJpeg(int seed)
{
    QImage image(320, 240, QImage::Format_RGB32);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int i = 0; i < image.width(); ++i) {
            x = x * 1664525u + 1013904223u;
            line[i] = x >> 8;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A minute after the last run: the feed is asked about and answered 304,
// which still fills the new run's stores; a picture fresh by its max-age is
// not asked about at all, one without is asked about (304), one the server
// said not to store comes whole again.
TEST_P(KeptBetweenRunsTest, SecondStartAsksOnlyWhatTheFreshnessRulesRequire)
{
    server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\"", "max-age=3600"));
    server_.setRoute("/green.jpg", Picture(Qt::green, "\"green\"", "public, max-age=3600"));
    server_.setRoute("/blue.jpg", Picture(Qt::blue, "\"blue\""));
    server_.setRoute("/yellow.jpg", Picture(Qt::yellow, "\"yellow\"", "no-store"));
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}, {"Tretja", pic("/blue.jpg")},
               {"\xC8" "etrta", pic("/yellow.jpg")}});
    refresh();
    const QString feedText = state_.news.FeedText;
    ASSERT_EQ(storedTitles().size(), 4);

    nextRun(1);
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Prva", "Druga", "Tretja", QStringLiteral("Četrta")}));
    EXPECT_EQ(state_.news.FeedText, feedText);
    EXPECT_EQ(SegmentCount(state_.news.FeedText, "<item>"), 5);
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_TRUE(shows("Druga", Qt::green));
    EXPECT_TRUE(shows("Tretja", Qt::blue));
    EXPECT_TRUE(shows(QStringLiteral("Četrta"), Qt::yellow));

    EXPECT_EQ(server_.requestCount("/feed.xml"), 2);
    EXPECT_EQ(server_.answeredCount("/feed.xml", 304), 1);
    EXPECT_EQ(lastRequestOf("/feed.xml").headers.value("if-none-match"), feed_.etag);
    EXPECT_EQ(server_.requestCount("/red.jpg"), 1) << "fresh: not asked about";
    EXPECT_EQ(server_.requestCount("/green.jpg"), 1);
    EXPECT_EQ(server_.requestCount("/blue.jpg"), 2);
    EXPECT_EQ(server_.answeredCount("/blue.jpg", 304), 1);
    EXPECT_EQ(lastRequestOf("/blue.jpg").headers.value("if-none-match"), "\"blue\"");
    EXPECT_EQ(server_.answeredCount("/yellow.jpg", 200), 2) << "no-store: never kept";
    EXPECT_FALSE(lastRequestOf("/yellow.jpg").headers.contains("if-none-match"));
    EXPECT_EQ(entryFiles().size(), 4) << "the feed and three pictures";
}

// Two hours later the pictures are stale: each is asked about, a 304 keeps
// it, a 200 replaces it, and the replacement is what the next start finds.
TEST_P(KeptBetweenRunsTest, StalePicturesAreAskedAboutAndAChangedOneReplaced)
{
    server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\"", "max-age=3600"));
    server_.setRoute("/green.jpg", Picture(Qt::green, "\"green\"", "max-age=3600"));
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
    refresh();

    nextRun(120);
    server_.setRoute("/green.jpg", Picture(Qt::blue, "\"green-2\"", "max-age=3600"));
    refresh();
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_TRUE(shows("Druga", Qt::blue));
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304), 1);
    EXPECT_EQ(lastRequestOf("/red.jpg").headers.value("if-none-match"), "\"red\"");
    EXPECT_EQ(server_.answeredCount("/green.jpg", 200), 2);
    EXPECT_EQ(lastRequestOf("/green.jpg").headers.value("if-none-match"), "\"green\"");

    // The 304 renewed the red one's freshness, the 200 kept the blue one.
    nextRun(30);
    refresh();
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_TRUE(shows("Druga", Qt::blue));
    EXPECT_EQ(server_.requestCount("/red.jpg"), 2);
    EXPECT_EQ(server_.requestCount("/green.jpg"), 2);
}

// Freshness by Expires against the server's own Date, and no-cache: the
// kept copy is always asked about first.
TEST_P(KeptBetweenRunsTest, ExpiresAgainstTheServersDateAndNoCacheDecideAcrossRuns)
{
    Route expiring = Picture(Qt::red, "\"red\"");
    expiring.headers.push_back({"Date", "Wed, 01 Jan 2020 10:00:00 GMT"});
    expiring.headers.push_back({"Expires", "Wed, 01 Jan 2020 11:00:00 GMT"});
    server_.setRoute("/red.jpg", expiring);
    server_.setRoute("/green.jpg", Picture(Qt::green, "\"green\"", "no-cache, max-age=3600"));
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
    refresh();

    nextRun(30);
    refresh();
    EXPECT_EQ(server_.requestCount("/red.jpg"), 1) << "an hour from its Date";
    EXPECT_EQ(server_.answeredCount("/green.jpg", 304), 1);

    nextRun(40);
    refresh();
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304), 1);
    EXPECT_EQ(server_.answeredCount("/green.jpg", 304), 2);
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_TRUE(shows("Druga", Qt::green));
}

// Offline at the second start: the offline item shows, not the kept feed;
// once the portal answers again, its 304 brings the kept feed back.
TEST_P(KeptBetweenRunsTest, OfflineStartShowsTheOfflineItemNotTheKeptFeed)
{
    server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\"", "max-age=3600"));
    serveFeed({{"Prva", pic("/red.jpg")}});
    refresh();

    nextRun(1);
    server_.setRoute("/feed.xml", Route::withStatus(503));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({kOffline}));

    server_.setRoute("/feed.xml", feed_);
    clock_.advanceMinutes(10);
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Prva"}));
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_EQ(lastRequestOf("/feed.xml").answered, 304);
    EXPECT_EQ(server_.requestCount("/red.jpg"), 1);
}

// Damaged entries are removed and fetched again whole; a cache folder that
// is a link keeps nothing. Either way the stores come out complete.
TEST_P(KeptBetweenRunsTest, DamagedOrUntrustedCacheMeansDownloadingAgain)
{
    server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\"", "max-age=3600"));
    serveFeed({{"Prva", pic("/red.jpg")}});
    refresh();
    endRun();
    ASSERT_EQ(entryFiles().size(), 2);
    for (const QString& name : entryFiles()) {
        QFile f(cacheDir_ + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 3);
        f.write("!!!");
    }
    nextRun(1);
    refresh();
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_FALSE(lastRequestOf("/feed.xml").headers.contains("if-none-match"));
    EXPECT_EQ(server_.answeredCount("/red.jpg", 200), 2);
    endRun();
    for (const QString& name : entryFiles()) {
        QFile f(cacheDir_ + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().endsWith("!!!")) << "written anew";
    }

    const QString target = temp_.filePath("target");
    ASSERT_TRUE(QDir().mkpath(target));
    cacheDir_ = temp_.filePath("cache/link");
    ASSERT_TRUE(QFile::link(target, cacheDir_));
    for (int run = 0; run < 2; ++run) {
        nextRun(1);
        refresh();
        EXPECT_TRUE(shows("Prva", Qt::red));
    }
    EXPECT_EQ(server_.answeredCount("/red.jpg", 200), 4);
    EXPECT_TRUE(QDir(target).isEmpty());
}

// A feed whose pictures all change at every start: the cache lets the
// least recently used go and never holds more than its limit.
TEST_P(KeptBetweenRunsTest, CacheStaysWithinItsSizeOverManyStarts)
{
    limits_.cache.maxBytes = 200 * 1024;
    qint64 most = 0;
    for (int start = 0; start < 8; ++start) {
        QList<test::FeedItem> items;
        for (int k = 0; k < 6; ++k) {
            const QString path = QStringLiteral("/p/%1-%2.jpg").arg(start).arg(k);
            Route picture = Route::ok(NoisyJpeg(start * 6 + k), "image/jpeg");
            picture.headers.push_back({"Cache-Control", "max-age=3600"});
            server_.setRoute(path, picture);
            items.append({"Novica " + QByteArray::number(k), pic(qPrintable(path))});
        }
        serveFeed(items);
        nextRun(10);
        refresh();
        endRun();
        qint64 bytes = 0;
        for (const QFileInfo& f : QDir(cacheDir_).entryInfoList(QDir::Files | QDir::Hidden))
            bytes += f.size();
        most = qMax(most, bytes);
        EXPECT_LE(bytes, limits_.cache.maxBytes) << "start " << start;
        EXPECT_EQ(state_.news.Pictures.count(), 6) << "start " << start;
    }
    EXPECT_GT(most, limits_.cache.maxBytes / 2) << "the limit was never approached";
}

INSTANTIATE_TEST_SUITE_P(PictureWorkers, KeptBetweenRunsTest, ::testing::Values(0, 3),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

}  // namespace
}  // namespace vs
