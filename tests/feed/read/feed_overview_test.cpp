#include "feed/read/announced_feeds.h"
#include "feed/read/feed_overview.h"

#include <gtest/gtest.h>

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

TEST(AnnouncedFeeds, TheHeadsAlternateFeedsResolvedInPageOrder)
{
    const QUrl page("https://www.primer.si/rubrika/stran.html?x=1");
    const struct { const char* name; QByteArray head; QStringList feeds; } cases[] = {
        {"one, relative to the page",
         "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"novice.xml\">",
         {"https://www.primer.si/rubrika/novice.xml"}},
        {"several kinds in page order, plain JSON last, each once",
         "<link rel=\"alternate\" type=\"application/json\" href=\"/wp-json/wp/v2/pages/7\">"
         "<link rel=alternate type=application/atom+xml href=/atom>"
         "<link rel=\"alternate\" type=\"application/feed+json\" href=\"/feed.json\">"
         "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"https://www.primer.si/atom\">"
         "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"//cdn.primer.si/rss\">",
         {"https://www.primer.si/atom", "https://www.primer.si/feed.json", "https://cdn.primer.si/rss",
          "https://www.primer.si/wp-json/wp/v2/pages/7"}},
        {"rel among other words and any case, type with parameters",
         "<LINK REL=\"nofollow  Alternate\" TYPE=\"Application/RSS+XML; charset=UTF-8\" HREF=\" /rss \">",
         {"https://www.primer.si/rss"}},
        {"against the head's first base, itself relative",
         "<base href=\"/drugje/\"><base href=\"https://other.example/\">"
         "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"vir.xml\">",
         {"https://www.primer.si/drugje/vir.xml"}},
        {"not alternate, not a feed type, no href, not the web",
         "<link rel=\"stylesheet\" type=\"application/rss+xml\" href=\"/a\">"
         "<link rel=\"alternate\" type=\"text/html\" href=\"/en/\">"
         "<link rel=\"alternate\" type=\"application/rss+xml\">"
         "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"javascript:alert(1)\">"
         "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"ftp://www.primer.si/rss\">",
         {}},
        {"at most four",
         "<link rel=alternate type=application/rss+xml href=/1><link rel=alternate type=application/rss+xml href=/2>"
         "<link rel=alternate type=application/rss+xml href=/3><link rel=alternate type=application/rss+xml href=/4>"
         "<link rel=alternate type=application/rss+xml href=/5>",
         {"https://www.primer.si/1", "https://www.primer.si/2", "https://www.primer.si/3", "https://www.primer.si/4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T</title>" + c.head +
                                "</head><body><p>Besedilo</p></body></html>";
        EXPECT_EQ(texts(AnnouncedFeeds(html, "text/html", page)), c.feeds);
    }
}

// Links past the head's end are the body's, however the page is written: the
// reading stops where the body begins, so a page's size does not count.
TEST(AnnouncedFeeds, OnlyTheHeadIsRead)
{
    const QUrl page("http://primer.si/");
    const QByteArray link = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/rss\">";
    EXPECT_TRUE(AnnouncedFeeds("<html><body>" + link + "</body></html>", {}, page).isEmpty());
    EXPECT_TRUE(AnnouncedFeeds("<html><head><title>T</title><div>x</div>" + link, {}, page).isEmpty());
    // No tags around it at all, as some servers write it: still the head.
    EXPECT_EQ(AnnouncedFeeds(link, {}, page).size(), 1);
    // A script's '<' and attributes without quotes are no end of the head.
    EXPECT_EQ(AnnouncedFeeds("<html><head><meta charset=utf-8><script>if (a <b) {}</script>" + link, {}, page).size(),
              1);
    QByteArray huge = "<html><head>" + link + "</head><body>";
    huge += QByteArray(8 * 1024 * 1024, 'x');
    EXPECT_EQ(AnnouncedFeeds(huge, {}, page).size(), 1);
    EXPECT_TRUE(AnnouncedFeeds({}, {}, page).isEmpty());
}

}  // namespace
}  // namespace vs
