#include "feed/read/announced_feeds.h"
#include "feed/read/feed_overview.h"

#include "feed/limits.h"
#include "hostile_feeds.h"
#include "timing.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>

namespace vs {
namespace {

TEST(FeedOverview, TellsAFeedByItsRootAndReadsItsOwnTitleAndItems)
{
    const struct { const char* name; QByteArray bytes; bool isFeed; const char* title; int items; } cases[] = {
        {"RSS 2.0, the title's entities and CDATA as a card shows them",
         "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><image><title>Logo</title></image>"
         "<title><![CDATA[Novice &]]> &amp; <b>dogodki</b></title>"
         "<item><title>A</title></item><item><title>B</title></item><item><title>C</title></item></channel></rss>",
         true, "Novice & & dogodki", 3},
        {"RSS 1.0 by the RDF namespace, items with attributes",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\">"
         "<channel rdf:about=\"x\"><title>Kanal  RDF</title><items/></channel>"
         "<item rdf:about=\"1\"><title>A</title></item><item rdf:about=\"2\"><title>B</title></item></rdf:RDF>",
         true, "Kanal RDF", 2},
        {"Atom, an HTML title",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"html\">&lt;i&gt;Atom&lt;/i&gt; vir</title>"
         "<entry><title>Ne naslov vira</title></entry><entry><title>B</title></entry></feed>",
         true, "Atom vir", 2},
        {"Atom with a prefixed root",
         "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:title>Predpona</a:title>"
         "<a:entry><a:title>A</a:title></a:entry></a:feed>", true, "Predpona", 1},
        {"JSON Feed", "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"Json &amp; vir\","
         " \"items\": [{\"id\": \"1\", \"title\": \"A\"}, {\"id\": \"2\", \"content_text\": \"B\"}]}",
         true, "Json &amp; vir", 2},
        {"Atom 0.3", "<feed xmlns=\"http://purl.org/atom/ns#\"><title>Star</title></feed>", true, "Star", 0},
        {"a feed without items or title", "<rss><channel></channel></rss>", true, "", 0},
        {"an entity the reader does not know stops nothing",
         "<rss><channel><title>A&eacute;B &nbsp;</title><item><title>A</title></item></channel></rss>", true, "AéB", 1},
        {"feed outside Atom's namespace", "<feed xmlns=\"http://example.org/\"><title>X</title></feed>", false, "", 0},
        {"RDF without its namespace", "<RDF><channel><title>X</title></channel></RDF>", false, "", 0},
        {"an HTML page", "<!DOCTYPE html><html><head><title>Stran</title></head><body><item>x</item></body></html>",
         false, "", 0},
        {"not XML", "\x89PNG\r\n\x1a\n\0\0\0", false, "", 0},
        {"nothing", "", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FeedOverview overview = OverviewOf(c.bytes, "application/xml");
        EXPECT_EQ(overview.isFeed, c.isFeed);
        EXPECT_EQ(overview.title, QString::fromUtf8(c.title));
        EXPECT_EQ(overview.items, c.items);
    }
}

// Qt's reader compares each attribute with all before it: 200 000 on a
// root took 40 s. Past the bound they are not read; the first are.
TEST(FeedOverview, ATagOfManyAttributesIsReadToItsBound)
{
    const QByteArray attributes = test::ManyAttributes(2'300'000);
    const struct { const char* name; QByteArray bytes; bool isFeed; const char* title; } cases[] = {
        {"RSS", "<rss version=\"2.0\"" + attributes + "><channel><title>Kanal</title><item><title>A</title></item>",
         true, "Kanal"},
        // An element closed in its start tag stays closed.
        {"Atom, its namespace first", "<feed xmlns=\"http://www.w3.org/2005/Atom\"" + attributes + "><link a=\"1\""
                                          + attributes + " b='>'/><title>Vir</title><entry><title>A</title></entry>",
         true, "Vir"},
        {"Atom, its namespace past the bound", "<feed" + attributes + " xmlns=\"http://www.w3.org/2005/Atom\"><title>V</title>",
         false, ""},
        {"a title's attributes", "<rss><channel><title" + attributes + ">Naslov</title><item><title>A</title></item>",
         true, "Naslov"},
    };
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        const FeedOverview overview = OverviewOf(c.bytes);
        EXPECT_TRUE(test::WithinMs(c.name, timer.elapsed(), 1000));
        EXPECT_EQ(overview.isFeed, c.isFeed) << c.name;
        EXPECT_EQ(overview.title, QString::fromUtf8(c.title)) << c.name;
    }
}

// The title as the feed declares its encoding, as the saver decodes it.
TEST(FeedOverview, DecodesAsTheSaverDoes)
{
    const QByteArray latin2 = "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><rss><channel><title>\xE8\xB9\xBE</title>"
                              "</channel></rss>";
    EXPECT_EQ(OverviewOf(latin2).title, QStringLiteral("čšž"));
    const QByteArray utf8 = "<rss><channel><title>\xC4\x8D</title></channel></rss>";
    EXPECT_EQ(OverviewOf(utf8, "text/xml; charset=utf-8").title, QStringLiteral("č"));
}

TEST(IsHtmlPage, ByTypeElseByHowItBegins)
{
    const struct { QByteArray bytes; QByteArray type; bool html; } cases[] = {
        {"anything", "text/html; charset=utf-8", true},
        {"anything", "application/xhtml+xml", true},
        {"\xEF\xBB\xBF  <!-- x --> <!DOCTYPE HTML>", "", true},
        {"<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">", "text/xml", true},
        {"<HTML><HEAD>", "application/octet-stream", true},
        {"<rss version=\"2.0\">", "text/xml", false},
        {"{\"version\": \"https://jsonfeed.org/version/1.1\"}", "application/json", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHtmlPage(c.bytes, c.type), c.html) << c.bytes.constData();
}

QStringList texts(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& u : urls)
        out << u.toString();
    return out;
}

const QUrl kPage("https://www.primer.si/rubrika/stran.html?x=1");

QStringList announced(const QByteArray& html, Cancelled cancelled = nullptr)
{
    return texts(AnnouncedFeeds(html, "text/html", kPage, cancelled));
}

QByteArray inPage(const QByteArray& head, const QByteArray& body = "<p>Besedilo</p>")
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T</title>" + head + "</head><body>" + body
           + "</body></html>";
}

QByteArray withAttributes(int count)
{
    QByteArray tag = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/polno\"";
    for (int i = 3; i < count; ++i)
        tag += " data-" + QByteArray::number(i) + "=\"\"";
    return tag + ">";
}

// The types and forms feed readers take a page's feeds from, wherever the
// page puts them, in the page's own order.
TEST(AnnouncedFeeds, AlternateLinksOfTheFeedTypesAnywhereInPageOrder)
{
    const struct { const char* name; QByteArray html; QStringList feeds; } cases[] = {
        {"one, relative to the page", inPage("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"novice.xml\">"),
         {"https://www.primer.si/rubrika/novice.xml"}},
        {"the page's order, whatever the types",
         inPage("<link rel=\"alternate\" type=\"application/json\" href=\"/wp-json/wp/v2/pages/7\">"
                "<link rel=alternate type=application/atom+xml href=/atom>"
                "<link rel=\"alternate\" type=\"application/feed+json\" href=\"/feed.json\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"//cdn.primer.si/rss\">"),
         {"https://www.primer.si/wp-json/wp/v2/pages/7", "https://www.primer.si/atom",
          "https://www.primer.si/feed.json", "https://cdn.primer.si/rss"}},
        {"without +xml, RSS first",
         inPage("<link rel=alternate type=application/rss href=/rss><link rel=alternate type=application/json href=/json>"
                "<link rel=alternate type=application/atom href=/atom>"),
         {"https://www.primer.si/rss", "https://www.primer.si/json", "https://www.primer.si/atom"}},
        {"RDF, and XML of either type",
         inPage("<link rel=alternate type=application/rdf+xml href=/rdf><link rel=alternate type=application/xml href=/x>"
                "<link rel=alternate type=text/xml href=/t>"),
         {"https://www.primer.si/rdf", "https://www.primer.si/x", "https://www.primer.si/t"}},
        {"in the body, after it, and with no page around it",
         inPage({}, "<div><link rel=\"alternate\" type=\"application/rss+xml\" href=\"/kanal.xml\"></div>")
             + "<link rel=alternate type=application/atom+xml href=/po>",
         {"https://www.primer.si/kanal.xml", "https://www.primer.si/po"}},
        {"rel among other words and any case, type with parameters, quotes of either kind or none",
         inPage("<LINK REL=\"nofollow  Alternate\" TYPE=\"Application/RSS+XML; charset=UTF-8\" HREF=\" /rss \">"
                "<link rel='alternate' type = 'application/atom+xml' href = '/a?b=1&amp;c=2&d=3&#x26;e'>"),
         {"https://www.primer.si/rss", "https://www.primer.si/a?b=1&c=2&d=3&e"}},
        {"against the page's first base, itself relative, wherever it stands",
         inPage("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"vir.xml\"><base target=\"_top\">"
                "<base href=\"/drugje/\"><base href=\"https://other.example/\">"),
         {"https://www.primer.si/drugje/vir.xml"}},
        {"each once, at most four",
         inPage("<link rel=alternate type=application/rss+xml href=/1><link rel=alternate type=application/rss+xml href=/1>"
                "<link rel=alternate type=application/rss+xml href=https://www.primer.si/1>"
                "<link rel=alternate type=application/rss+xml href=/2><link rel=alternate type=application/rss+xml href=/3>"
                "<link rel=alternate type=application/rss+xml href=/4><link rel=alternate type=application/rss+xml href=/5>"),
         {"https://www.primer.si/1", "https://www.primer.si/2", "https://www.primer.si/3", "https://www.primer.si/4"}},
        {"not alternate, not a feed type, no href, not the web, a repeated attribute",
         inPage("<link rel=\"stylesheet\" type=\"application/rss+xml\" href=\"/a\">"
                "<link rel=\"alternate\" type=\"text/html\" href=\"/en/\">"
                "<link rel=\"alternate\" type=\"application/json+oembed\" href=\"/oembed\">"
                "<link rel=\"alternate\" type=\"text/xml+oembed\" href=\"/oembed.xml\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"javascript:alert(1)\">"
                "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"ftp://www.primer.si/rss\">"
                "<link rel=stylesheet rel=alternate type=application/rss+xml href=/b>"
                "<a rel=\"alternate\" type=\"application/rss+xml\" href=\"/c\">c</a>"),
         {}},
        {"what HTML reads as text or a comment holds no tag",
         inPage("<!-- <link rel=alternate type=application/rss+xml href=/k> -->"
                "<script>var s = '<link rel=alternate type=application/rss+xml href=/s>';</script >"
                "<style>a::after{content:\"<link rel=alternate type=application/rss+xml href=/st>\"}</style>"
                "<meta content=\"<link rel=alternate type=application/rss+xml href=/m>\">"
                "<!--><link rel=alternate type=application/rss+xml href=/za-komentarjem>",
                "<textarea><link rel=alternate type=application/rss+xml href=/t></textarea><!DOCTYPE x>"),
         {"https://www.primer.si/za-komentarjem"}},
        {"a tag the page ends inside is no tag",
         inPage({}) + "<link rel=alternate type=application/rss+xml href=/rob", {}},
        {"a tag at the attribute bound is read, one past it is passed over",
         inPage(withAttributes(limits::kMaxTagAttributes) + withAttributes(limits::kMaxTagAttributes + 1)
                    .replace("/polno", "/prevec")),
         {"https://www.primer.si/polno"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(announced(c.html), c.feeds);
    }
}

}  // namespace
}  // namespace vs

namespace vs::test {
void PrintTo(const HostilePage& page, std::ostream* os) { *os << page.name; }
}  // namespace vs::test

namespace vs {
namespace {

class HostilePageTest : public ::testing::TestWithParam<test::HostilePage> {};

// A megabyte of each, where reading back over what was read takes minutes.
TEST_P(HostilePageTest, IsReadInTimeLinearInItsBytes)
{
    const test::HostilePage& shape = GetParam();
    const QByteArray page = shape.build(1024 * 1024);
    QElapsedTimer timer;
    timer.start();
    const QStringList feeds = announced(page);
    // The finder reads every answer as a feed before it reads it as a page.
    EXPECT_FALSE(OverviewOf(page, "text/html").isFeed);
    EXPECT_TRUE(test::WithinMs(shape.name, timer.elapsed(), 1000));
    EXPECT_LE(feeds.size(), limits::kMaxAnnouncedFeeds);
    EXPECT_EQ(feeds.value(0), shape.feedFound ? "https://www.primer.si/feed.xml" : QString());
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostilePageTest, ::testing::ValuesIn(test::HostilePages()),
                         [](const auto& info) { return std::string(info.param.name); });

std::atomic<int> g_checksBeforeCancel{0};

bool CancelAfterSomeChecks() noexcept { return g_checksBeforeCancel.fetch_sub(1) <= 0; }

// The finder's worker is cut short inside a page's read, and inside one tag.
TEST(AnnouncedFeeds, StopsWhenCancelled)
{
    for (const char* shape : {"LinksToEverywhere", "TagOfManyAttributes"}) {
        SCOPED_TRACE(shape);
        const QByteArray page = test::HostilePageBytes(shape, 8 * 1024 * 1024);
        g_checksBeforeCancel = 2;
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(announced(page, &CancelAfterSomeChecks).isEmpty());
        EXPECT_LT(g_checksBeforeCancel, 0) << "it asked";
        g_checksBeforeCancel = 1'000'000;
        EXPECT_FALSE(announced(page, &CancelAfterSomeChecks).isEmpty());
    }
}

}  // namespace
}  // namespace vs
