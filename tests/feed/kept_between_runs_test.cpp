// Starts of the saver one after another against the loopback server, each
// a fresh refresh cycle and fresh stores on the same cache folder: a second
// start asks only what the freshness rules leave open.
#include "held_fetcher.h"
#include "refresh_fixture.h"

#include "feed/fetch/disk_cache.h"
#include "feed/fetch/feed_finder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// A minute after the last run: the kept news fill the new run's stores
// before the feed is asked about, and its 304 confirms them. The picture
// the server said not to store was not kept, so the feed is taken in again
// with the network: a picture fresh by its max-age is not asked about at
// all, one without is asked about (304), the one not kept comes whole again.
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

// Two hours later the pictures are stale: the kept ones show at once, and
// when the feed has changed each is asked about, a 304 keeps it, a 200
// replaces it, and the replacement is what the next start finds.
TEST_P(KeptBetweenRunsTest, StalePicturesAreAskedAboutAndAChangedOneReplaced)
{
    server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\"", "max-age=3600"));
    server_.setRoute("/green.jpg", Picture(Qt::green, "\"green\"", "max-age=3600"));
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
    refresh();

    nextRun(120);
    server_.setRoute("/green.jpg", Picture(Qt::blue, "\"green-2\"", "max-age=3600"));
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}, {"Nova", {}}});
    refresh();
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_TRUE(shows("Druga", Qt::blue));
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304), 1);
    EXPECT_EQ(lastRequestOf("/red.jpg").headers.value("if-none-match"), "\"red\"");
    EXPECT_EQ(server_.answeredCount("/green.jpg", 200), 2);
    EXPECT_EQ(lastRequestOf("/green.jpg").headers.value("if-none-match"), "\"green\"");

    // The 304 renewed the red one's freshness, the 200 kept the blue one.
    nextRun(30);
    serveFeed({{"Nova", {}}, {"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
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

    // Each start with a feed that changed, so its pictures are taken in again.
    nextRun(30);
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}, {"Nova", {}}});
    refresh();
    EXPECT_EQ(server_.requestCount("/red.jpg"), 1) << "an hour from its Date";
    EXPECT_EQ(server_.answeredCount("/green.jpg", 304), 1);

    nextRun(40);
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
    refresh();
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304), 1);
    EXPECT_EQ(server_.answeredCount("/green.jpg", 304), 2);
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_TRUE(shows("Druga", Qt::green));
}

// Offline at the second start: the kept news show, with the offline item
// among them; once the portal answers again, its 304 brings the kept feed
// back alone, and no picture is fetched again.
TEST_P(KeptBetweenRunsTest, OfflineStartShowsTheKeptNewsWithTheOfflineItem)
{
    server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\"", "max-age=3600"));
    serveFeed({{"Prva", pic("/red.jpg")}});
    refresh();

    nextRun(1);
    server_.setRoute("/feed.xml", Route::withStatus(503));
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Prva", kOffline}));
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_EQ(state_.news.ShownItems(), 2);

    server_.setRoute("/feed.xml", feed_);
    clock_.advanceMinutes(10);
    refresh();
    EXPECT_EQ(storedTitles(), QStringList({"Prva"}));
    EXPECT_TRUE(shows("Prva", Qt::red));
    EXPECT_EQ(lastRequestOf("/feed.xml").answered, 304);
    EXPECT_EQ(server_.requestCount("/red.jpg"), 1);
}

// A start with kept news shows them while the feed's download is held,
// with their pictures from the cache (fresh or not: nobody is asked yet); a
// 304 then changes nothing, and a changed feed is taken in as any refresh.
TEST_P(KeptBetweenRunsTest, KeptNewsShowBeforeTheFeedAnswers)
{
    server_.setRoute("/red.jpg", Picture(Qt::red, "\"red\"", "max-age=60"));
    server_.setRoute("/green.jpg", Picture(Qt::green, "\"green\""));
    serveFeed({{"Prva", pic("/red.jpg")}, {"Druga", pic("/green.jpg")}});
    refresh();
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the feed changed" : "the feed is the same");
        nextRun(120);
        if (changed)
            serveFeed({{"Tretja", {}}, {"Prva", pic("/red.jpg")}});
        const int pictureRequests = server_.requestCount("/red.jpg") + server_.requestCount("/green.jpg");
        test::HeldFetcher gate(fetcher_);  // the feed's download waits until the test opens it
        cycle_ = std::make_unique<RefreshFeed>(state_, view_, clock_, random_, gate);
        cycle_->setLimits(limits_);
        if (GetParam() > 0)
            cycle_->setWorkers({[] { return std::make_unique<CurlFetcher>(); }, GetParam()});
        cycle_->start();
        ASSERT_TRUE(test::RunEventsUntil([&] { return gate.waiting() == 1; })) << "the feed was never asked for";
        EXPECT_EQ(storedTitles(), QStringList({"Prva", "Druga"}));
        EXPECT_FALSE(state_.news.TakingIn);
        EXPECT_EQ(state_.news.ShownItems(), 2);
        EXPECT_TRUE(shows("Prva", Qt::red));
        EXPECT_TRUE(shows("Druga", Qt::green));
        EXPECT_EQ(server_.requestCount("/red.jpg") + server_.requestCount("/green.jpg"), pictureRequests);
        gate.open();
        ASSERT_TRUE(test::RunEventsUntil([&] { return !cycle_->isRunning(); }));
        EXPECT_EQ(storedTitles(), changed ? QStringList({"Tretja", "Prva"}) : QStringList({"Prva", "Druga"}));
        EXPECT_TRUE(shows("Prva", Qt::red));
        EXPECT_EQ(lastRequestOf("/feed.xml").answered, changed ? 200 : 304);
        EXPECT_EQ(server_.requestCount("/green.jpg"), 1) << "an unchanged feed asks about no picture";
        EXPECT_EQ(server_.answeredCount("/red.jpg", 304), changed ? 1 : 0) << "stale: asked about with the change";
        endRun();  // before the gate goes
    }
}

// What a start writes to the cache is what changed: nothing against an
// unchanged server; when the feed changed, its entry, while pictures it
// asks about again that are not modified are only renewed, in place.
TEST_P(KeptBetweenRunsTest, AStartWritesOnlyWhatChanged)
{
    struct Kept {
        ino_t inode;
        QByteArray bytes;
    };
    const auto snapshot = [this] {
        QMap<QString, Kept> entries;
        for (const QString& name : entryFiles()) {
            const QString path = cacheDir_ + '/' + name;
            struct stat st {};
            ::stat(QFile::encodeName(path).constData(), &st);
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            entries.insert(name, {st.st_ino, f.readAll()});
        }
        return entries;
    };
    const auto bytesChanged = [](const QByteArray& a, const QByteArray& b) {
        int n = int(qAbs(a.size() - b.size()));
        for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    QList<test::FeedItem> items;
    for (const char* colour : {"/red.jpg", "/green.jpg", "/blue.jpg"}) {
        server_.setRoute(colour, Picture(QColor(QString::fromLatin1(colour + 1).chopped(4)), colour, "max-age=60"));
        items.append(test::FeedItem{QByteArray("Novica ") + colour, pic(colour)});
    }
    serveFeed(items);
    refresh();
    endRun();
    const QMap<QString, Kept> first = snapshot();
    ASSERT_EQ(first.size(), 4);

    nextRun(120);
    refresh();
    endRun();
    const QMap<QString, Kept> second = snapshot();
    ASSERT_EQ(second.keys(), first.keys());
    for (const QString& name : first.keys()) {
        EXPECT_EQ(second[name].inode, first[name].inode) << "replaced: " << name.toStdString();
        EXPECT_EQ(second[name].bytes, first[name].bytes) << "written: " << name.toStdString();
    }

    nextRun(120);
    items.append(test::FeedItem{"Nova", {}});
    serveFeed(items);
    refresh();
    endRun();
    EXPECT_EQ(server_.answeredCount("/red.jpg", 304), 1);
    const QMap<QString, Kept> third = snapshot();
    ASSERT_EQ(third.keys(), first.keys());
    int replaced = 0;
    for (const QString& name : first.keys()) {
        if (third[name].inode != first[name].inode) {
            ++replaced;  // the feed's, which changed
        } else {
            EXPECT_LE(bytesChanged(third[name].bytes, first[name].bytes), 8) << name.toStdString();
        }
    }
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(shows("Novica /green.jpg", QColor("green")));
}

// A feed found from a site's address keeps the validators of its own: a
// later start asks the feed itself with them, never the site's page, whose
// "not modified" (a static page answers so to the feed's Last-Modified)
// would stand for a feed that has changed.
TEST_P(KeptBetweenRunsTest, APagesNotModifiedNeverStandsForItsFeeds)
{
    const QByteArray since = "Tue, 15 Dec 2026 10:00:00 GMT";
    Route page = Route::ok("<html><head><link rel=\"alternate\" type=\"application/rss+xml\""
                           " href=\"/blog/vir.xml\"></head><body></body></html>",
                           "text/html");
    page.lastModified = since;
    server_.setRoute("/", page);
    Route feed = Route::ok(test::FeedBytes({{"Prva", {}}}), "application/rss+xml");
    feed.lastModified = since;
    server_.setRoute("/blog/vir.xml", feed);
    const auto run = [&] {
        state_.settings.FeedUrl = server_.url("/");
        FeedFindingFetcher finding(fetcher_, state_.settings.FeedUrl);
        feedFetcher_ = &finding;
        refresh();
        endRun();  // before the fetcher it uses
        feedFetcher_ = nullptr;
    };
    run();
    ASSERT_EQ(storedTitles(), QStringList({"Prva"}));

    nextRun(30);
    feed = Route::ok(test::FeedBytes({{"Nova", {}}, {"Prva", {}}}), "application/rss+xml");
    feed.lastModified = "Tue, 15 Dec 2026 11:00:00 GMT";
    server_.setRoute("/blog/vir.xml", feed);
    run();
    EXPECT_EQ(storedTitles(), QStringList({"Nova", "Prva"}));
    for (const test::ReceivedRequest& r : server_.received()) {
        if (r.path == "/") {
            EXPECT_FALSE(r.headers.contains("if-modified-since")) << "the feed's validators went to the page";
        }
    }
    EXPECT_EQ(lastRequestOf("/blog/vir.xml").headers.value("if-modified-since"), since);

    // Unchanged: its own 304, and the news stay.
    nextRun(30);
    run();
    EXPECT_EQ(lastRequestOf("/blog/vir.xml").answered, 304);
    EXPECT_EQ(storedTitles(), QStringList({"Nova", "Prva"}));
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
