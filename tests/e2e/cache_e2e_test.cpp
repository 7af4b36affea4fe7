// Starts of the whole saver, one user, one cache: the second asks only what
// the freshness rules leave open, and its first card needs no picture
// downloaded; kept news show when the portal is away. What a run downloads
// for itself still leaves with it.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>

namespace vs::e2e {
namespace {

using test::Route;

const QList<QColor> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
// The card's picture frame is 147 x 111 pixels; most of it must show.
constexpr int kPicturePixels = 8000;

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class CacheE2eTest : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        QList<test::FeedItem> items;
        for (int k = 0; k < kColours.size(); ++k) {
            const QString path = QStringLiteral("/p/%1.jpg").arg(k);
            Route picture = Route::ok(test::JpegBytes(kColours[k]), "image/jpeg");
            picture.etag = "\"p" + QByteArray::number(k) + "\"";
            picture.headers.push_back({"Cache-Control", "max-age=3600"});
            server_.setRoute(path, picture);
            pictures_.append(picture);
            items.append({"Novica " + QByteArray::number(k + 1), server_.url(path).toLatin1()});
        }
        feed_ = Route::ok(test::FeedBytes(items), "application/rss+xml");
        feed_.etag = "\"feed-1\"";
        server_.setRoute("/feed.xml", feed_);
        writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "99"}, {"Link", server_.url("/feed.xml")}});
    }

    QString cacheDir() const { return home_.filePath("cache/vitrasol"); }
    QStringList cacheFiles() const { return filesIn(cacheDir()); }

    // Some item's picture fills most of its frame.
    bool cardShowsAPicture()
    {
        const QImage shot = grabScreen(display_.name(), home_.path());
        for (const QColor& c : kColours) {
            if (!shot.isNull() && pixelsNear(shot, c, 30) >= kPicturePixels)
                return true;
        }
        return false;
    }

    // The offline card's red panel fills most of the frame.
    bool cardShowsOffline()
    {
        const QImage shot = grabScreen(display_.name(), home_.path());
        return !shot.isNull() && pixelsNear(shot, QColor(0xD6, 0x4A, 0x52), 30) >= kPicturePixels;
    }

    // Every route answers 503, as a portal that is away, or as it was.
    void setPortalDown(bool down)
    {
        for (int k = 0; k < kColours.size(); ++k)
            server_.setRoute(QStringLiteral("/p/%1.jpg").arg(k), down ? Route::withStatus(503) : pictures_[k]);
        server_.setRoute("/feed.xml", down ? Route::withStatus(503) : feed_);
    }

    void runOnceToFillTheCache()
    {
        SaverProcess first(VITRASOL_PATH, display_.name(), home_.path());
        ASSERT_TRUE(first.start({"/s"}));
        ASSERT_TRUE(waitUntil([&] { return cardShowsAPicture(); }, 20000)) << server_.requests().join(' ').toStdString();
        // The writes outlive the refresh by a little.
        ASSERT_TRUE(waitUntil([&] { return cacheFiles().size() == 1 + kColours.size(); }, 10000))
            << cacheFiles().join(' ').toStdString();
        endByTerm(first);
    }

    void endByTerm(SaverProcess& saver)
    {
        ASSERT_EQ(::kill(pid_t(saver.process.processId()), SIGTERM), 0);
        ASSERT_TRUE(saver.process.waitForFinished(8000));
        EXPECT_TRUE(saver.endedCleanly());
    }

    test::TestHttpServer server_;
    Route feed_;
    QList<Route> pictures_;
};

TEST_F(CacheE2eTest, SecondStartAsksOnlyForTheFeedAndShowsKeptPictures)
{
    ASSERT_NO_FATAL_FAILURE(runOnceToFillTheCache());
    const int firstRequests = int(server_.requests().size());
    EXPECT_EQ(firstRequests, 1 + kColours.size()) << server_.requests().join(' ').toStdString();
    EXPECT_EQ(modeOf(home_.filePath("cache")), 0700u);
    EXPECT_EQ(modeOf(cacheDir()), 0700u);
    for (const QString& name : cacheFiles()) {
        EXPECT_TRUE(name.endsWith(".entry")) << name.toStdString();
        EXPECT_EQ(modeOf(cacheDir() + '/' + name), 0600u) << name.toStdString();
    }

    SaverProcess second(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(second.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return cardShowsAPicture(); }, 20000)) << server_.requests().join(' ').toStdString();
    const std::vector<test::ReceivedRequest> got = server_.received();
    ASSERT_EQ(int(got.size()), firstRequests + 1) << server_.requests().join(' ').toStdString();
    EXPECT_EQ(got.back().path, "/feed.xml");
    EXPECT_EQ(got.back().headers.value("if-none-match"), "\"feed-1\"");
    EXPECT_EQ(got.back().answered, 304);
    endByTerm(second);

    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList()) << "the run's own files leave with it";
    EXPECT_EQ(cacheFiles().size(), 1 + kColours.size()) << "the user's cache stays";
}

// The portal away at the second start: the kept news show with their
// pictures, and the offline card among them says that they are not current.
TEST_F(CacheE2eTest, OfflineStartShowsTheKeptNewsAndTheOfflineCard)
{
    ASSERT_NO_FATAL_FAILURE(runOnceToFillTheCache());
    setPortalDown(true);
    writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "10"}, {"Link", server_.url("/feed.xml")}});
    SaverProcess second(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(second.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return cardShowsOffline(); }, 20000)) << server_.requests().join(' ').toStdString();
    // The kept news are still there: a change 11 s later shows one of them
    // (or the offline card again, one chance in five: the next one then).
    ASSERT_TRUE(waitUntil([&] { return cardShowsAPicture(); }, 5 * 3 * 11000));
    endByTerm(second);
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

// Started while the portal is away: the offline card; when it comes back,
// the news follow with the next try, 15 s after the first, not ten minutes
// later with the usual refresh, and that try is the only one.
TEST_F(CacheE2eTest, NewsFollowSoonAfterThePortalComesBack)
{
    setPortalDown(true);
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return cardShowsOffline(); }, 20000));
    ASSERT_EQ(server_.requestCount("/feed.xml"), 1);
    setPortalDown(false);
    ASSERT_TRUE(waitUntil([&] { return cardShowsAPicture(); }, 5 * 15000)) << server_.requests().join(' ').toStdString();
    EXPECT_EQ(server_.requestCount("/feed.xml"), 2) << server_.requests().join(' ').toStdString();
    endByTerm(saver);
}

}  // namespace
}  // namespace vs::e2e
