// The whole saver on a virtual display, fed by the loopback server.
#include "e2e_fixture.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace vs::e2e {
namespace {

const QString kSaver = QStringLiteral(VITRASOL_PATH);

bool Near(QRgb p, const QColor& c, int tolerance)
{
    return qAbs(qRed(p) - c.red()) <= tolerance && qAbs(qGreen(p) - c.green()) <= tolerance &&
           qAbs(qBlue(p) - c.blue()) <= tolerance;
}

int CountNear(const QImage& shot, const QColor& c, int tolerance)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            n += Near(line[x], c, tolerance) ? 1 : 0;
    }
    return n;
}

class Slideshow : public E2eTest {
protected:
    QImage shoot()
    {
        const QString png = home_.path() + "/shot.png";
        QFile::remove(png);
        if (!screenshot(display_.name(), png))
            return {};
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }
};

// The first tick takes the feed in, the next shows a filled card: its
// picture (one of three pure colours, 147 x 111 on screen) and the orange
// title, with the loading panel gone.
TEST_F(Slideshow, FullScreenShowsAFilledNewsCardFromTheFeed)
{
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    const QList<QColor> colours = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    const QStringList paths = {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"};
    QList<test::FeedItem> items;
    for (int i = 0; i < 3; ++i) {
        server.setRoute(paths[i], test::Route::ok(test::JpegBytes(colours[i]), "image/jpeg"));
        items.append({QByteArray("Novica ") + char('A' + i), server.url(paths[i]).toLatin1()});
    }
    server.setRoute("/feed.xml", test::Route::ok(test::FeedBytes(items), "application/rss+xml"));
    writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "99"}, {"Kanal", "0"}, {"Link", server.url("/feed.xml")}});

    ProgramRun& saver = run(kSaver, {"/s"});
    int pictured = 0, orange = 0;
    const bool shown = waitUntil([&] {
        const QImage shot = shoot();
        pictured = 0;
        for (const QColor& c : colours)
            pictured = qMax(pictured, CountNear(shot, c, 40));
        orange = CountNear(shot, QColor(0xFF, 0x80, 0x00), 40);
        return pictured > 140 * 100 && orange > 50;
    }, 8000);
    ASSERT_TRUE(shown) << "picture pixels " << pictured << ", orange " << orange << "\n"
                       << saver.output().toStdString();

    EXPECT_EQ(server.requestCount("/feed.xml"), 1);
    for (const QString& p : paths)
        EXPECT_EQ(server.requestCount(p), 1) << p.toStdString();
    // The running saver keeps its folder, empty once every file was read.
    EXPECT_EQ(test::FilesIn(home_.path() + "/tmp") + test::RunTempFiles(home_.path()), QStringList());
    EXPECT_TRUE(saver.isRunning());
}

}  // namespace
}  // namespace vs::e2e
