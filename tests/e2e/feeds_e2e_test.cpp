// The whole saver on feeds other than the portal's: UTF-8 text, Atom, and
// pictures given only as media:content.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include <QStringEncoder>

namespace vs::e2e {
namespace {

using test::Route;

const QColor kTitleOrange(0xFF, 0x80, 0x00);
const QList<QColor> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// Most of the 147 x 111 picture frame.
constexpr int kPicturePixels = 140 * 100;

class FeedsE2eTest : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        for (int i = 0; i < kColours.size(); ++i)
            server_.setRoute(QStringLiteral("/p/%1.jpg").arg(i), Route::ok(test::JpegBytes(kColours[i]), "image/jpeg"));
        writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "99"}, {"Kanal", "0"},
                       {"Link", server_.url("/feeds/feed.xml")}});
    }

    // Runs the saver on the feed until a card shows its orange title (and a
    // picture when asked to), and gives back what the screen showed.
    struct Card {
        int orange = 0;
        int picture = 0;  // pixels of the likeliest of kColours
    };
    Card showFeed(const QByteArray& feed, const QByteArray& contentType, bool withPicture)
    {
        server_.setRoute("/feeds/feed.xml", Route::ok(feed, contentType));
        SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
        EXPECT_TRUE(saver.start({"/s"}));
        Card card, previous;
        const bool shown = waitUntil([&] {
            const QImage shot = grabScreen(display_.name(), home_.path());
            previous = card;
            card = {pixelsNear(shot, kTitleOrange), 0};
            for (const QColor& c : kColours)
                card.picture = qMax(card.picture, pixelsNear(shot, c, 30));
            const bool painted = card.orange > 50 && card.orange == previous.orange;
            return painted && (!withPicture || card.picture >= kPicturePixels);
        }, 15000);
        EXPECT_TRUE(shown) << "orange " << card.orange << ", picture " << card.picture << "\n"
                           << server_.requests().join(' ').toStdString();
        return card;
    }

    test::TestHttpServer server_;
};

// The same title from a UTF-8 feed and from the portal's ISO-8859-2 one
// paints the same glyphs; read through the wrong code page, č š ž would come
// out as two letters each.
TEST_F(FeedsE2eTest, Utf8SloveneFeedShowsItsLettersAsTheIso88592OneDoes)
{
    const QString title = QStringLiteral("Žiga išče čebelji vosek ŠČŽ");
    const auto feed = [&](const char* encoding, const QByteArray& titleBytes) {
        return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>\n<rss version=\"2.0\"><channel>"
               "<title>K</title>\n<item>\n<title>" + titleBytes + "</title>\n<link>http://portal.test/1</link>\n"
               "<description><![CDATA[Opis.]]></description>\n</item>\n</channel></rss>\n";
    };
    QStringEncoder latin2("ISO-8859-2");
    const Card portal = showFeed(feed("ISO-8859-2", latin2(title)), "application/rss+xml", false);
    const Card utf8 = showFeed(feed("UTF-8", title.toUtf8()), "application/rss+xml; charset=utf-8", false);
    EXPECT_EQ(utf8.orange, portal.orange);
}

// Entry pictures as an <img> in HTML content, at an address relative to the feed.
TEST_F(FeedsE2eTest, AtomFeedShowsItsPicture)
{
    const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>K</title>
<entry><title>Atom novica</title><link href="http://portal.test/1"/><updated>2026-12-15T10:00:00Z</updated>
<content type="html">&lt;p&gt;&lt;img src="/p/1.jpg" width="600"&gt;Besedilo&lt;/p&gt;</content></entry>
</feed>)";
    const Card card = showFeed(feed, "application/atom+xml", true);
    EXPECT_GE(card.picture, kPicturePixels);
    EXPECT_EQ(server_.requestCount("/p/1.jpg"), 1);
}

TEST_F(FeedsE2eTest, FeedWithOnlyMediaContentPicturesShowsThem)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\" "
                      "xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>K</title>\n";
    for (int i = 0; i < kColours.size(); ++i)
        feed += "<item><title>Novica " + QByteArray::number(i) + "</title><link>http://portal.test/</link>"
                "<media:content width=\"460\" url=\"" + server_.url(QStringLiteral("/p/%1.jpg").arg(i)).toLatin1() +
                "\"/></item>\n";
    feed += "</channel></rss>\n";
    const Card card = showFeed(feed, "application/rss+xml", true);
    EXPECT_GE(card.picture, kPicturePixels);
    for (int i = 0; i < kColours.size(); ++i)
        EXPECT_EQ(server_.requestCount(QStringLiteral("/p/%1.jpg").arg(i)), 1) << i;
}

}  // namespace
}  // namespace vs::e2e
