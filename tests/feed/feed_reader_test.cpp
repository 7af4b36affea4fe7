#include "feed/read/feed_date.h"
#include "feed/read/feed_reader.h"
#include "feed/read/news_record.h"
#include "feed/read/parse_item.h"
#include "feed/read/text_scan.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

// Base for relative addresses. Its last path part is replaced, so "slike/q.jpg" gives
// /rss/slike/q.jpg, "../r.jpg" gives /r.jpg and "/p.jpg" starts at the host.
const QUrl kFeed("http://kanal.si/rss/novice.xml");

struct PictureCase {
    // Becomes the last part of the test's name, so it must be unique and hold just ASCII letters,
    // digits or underscores.
    const char* name;
    const char* item;  // the inside of one RSS item
    // Expected address with its XML escapes still in place, "&amp;" and not "&"; empty when the
    // item has no usable picture.
    const char* picture;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PictureCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureTable : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTable, FindsThePictureWhereverTheItemPutsIt)
{
    NewsRecord record;
    ParseItem(QStringLiteral("item><title>T</title>%1</item>\n").arg(QString::fromUtf8(GetParam().item)), record,
              kFeed);
    EXPECT_EQ(TrimSpaces(record.ImageUrl()), QString::fromUtf8(GetParam().picture));
}

// The cases fix an order of preference: enclosure, media:content, thumbnail, then an img in the
// text, wherever each stands in the item. A stated type outweighs the file name, so v.jpg sent as
// video/mp4 is refused, while e.JPEG without a type is accepted by its ending. Among several
// media:content the widest wins, 460 over 140. An img of 1 by 1, also written "1px", is passed
// over. Escaped HTML loses one layer, so "&amp;amp;" comes out as "&amp;".
const PictureCase kPictureCases[] = {
    {"PortalEnclosure", R"(<enclosure url="http://x.si/a.jpg" length="1" type="image/jpeg" />)", "http://x.si/a.jpg"},
    {"EnclosureTypeBeforeUrl", R"(<enclosure type="image/png" length="1" url="http://x.si/b.png"/>)", "http://x.si/b.png"},
    {"EnclosureSingleQuotes", R"(<enclosure url='http://x.si/c' type='image/webp'/>)", "http://x.si/c"},
    {"EnclosureOverLines", "<enclosure\n  length=\"1\"\n  url=\"http://x.si/d.gif\"\n/>", "http://x.si/d.gif"},
    {"EnclosureByFileNameWithoutType", R"(<enclosure url="http://x.si/e.JPEG?w=1&amp;h=2"/>)",
     "http://x.si/e.JPEG?w=1&amp;h=2"},
    {"AudioEnclosureIsNoPicture", R"(<enclosure url="http://x.si/a.mp3" length="1" type="audio/mpeg"/>)", ""},
    {"VideoEnclosureWithPictureNameIsNoPicture", R"(<enclosure url="http://x.si/v.jpg" type="video/mp4"/>)", ""},
    {"AudioEnclosureThenImageEnclosure",
     R"(<enclosure url="http://x.si/a.mp3" type="audio/mpeg"/><enclosure url="http://x.si/f.jpg" type="image/jpeg"/>)",
     "http://x.si/f.jpg"},
    {"EnclosureBeatsMediaContent",
     R"(<media:content url="http://x.si/m.jpg" medium="image"/><enclosure url="http://x.si/g.jpg" type="image/jpeg"/>)",
     "http://x.si/g.jpg"},
    {"MediaContentByMedium", R"(<media:content url="http://x.si/h" medium="image"/>)", "http://x.si/h"},
    {"MediaContentWidestOfSeveral",
     R"(<media:content width="140" url="http://x.si/s.jpg"/><media:content width="460" url="http://x.si/l.jpg"/>)",
     "http://x.si/l.jpg"},
    {"MediaContentInGroupAfterAudio",
     R"(<media:group><media:content url="http://x.si/a.mp3" type="audio/mpeg"/><media:content url="http://x.si/i.jpg" type="image/jpeg"/></media:group>)",
     "http://x.si/i.jpg"},
    {"MediaContentBeatsThumbnail",
     R"(<media:thumbnail url="http://x.si/t.jpg"/><media:content url="http://x.si/j.jpg" type="image/jpeg"/>)",
     "http://x.si/j.jpg"},
    {"Thumbnail", R"(<media:thumbnail url="http://x.si/k.jpg" width="154"/>)", "http://x.si/k.jpg"},
    {"ItunesImage", R"(<itunes:image href="http://x.si/l.png"/>)", "http://x.si/l.png"},
    {"ThumbnailBeatsImgInDescription",
     R"(<description><![CDATA[<img src="http://x.si/d.jpg">]]></description><media:thumbnail url="http://x.si/t.jpg"/>)",
     "http://x.si/t.jpg"},
    {"ImgInCdataDescription", R"(<description><![CDATA[<p><IMG class='x' SRC='http://x.si/m.jpg'> Besedilo</p>]]></description>)",
     "http://x.si/m.jpg"},
    {"ImgInEscapedDescription", R"(<description>&lt;img src=&quot;http://x.si/n.jpg?a=1&amp;amp;b=2&quot;/&gt;</description>)",
     "http://x.si/n.jpg?a=1&amp;b=2"},
    {"TrackingPixelSkipped",
     R"(<description><![CDATA[<img width="1" height="1" src="http://t.si/p.gif"><img src="http://x.si/o.jpg" width="600">]]></description>)",
     "http://x.si/o.jpg"},
    {"OnlyATrackingPixel", R"(<description><![CDATA[<img src="http://t.si/p.gif" height="1px" width="1px"/>]]></description>)", ""},
    {"ImgInContentEncoded", R"(<description>Kratko.</description><content:encoded><![CDATA[<img src="/p.jpg">]]></content:encoded>)",
     "http://kanal.si/p.jpg"},
    {"RelativeEnclosureResolvesAgainstTheFeed", R"(<enclosure url="slike/q.jpg" type="image/jpeg"/>)",
     "http://kanal.si/rss/slike/q.jpg"},
    {"RelativeThumbnailUpwards", R"(<media:thumbnail url="../r.jpg"/>)", "http://kanal.si/r.jpg"},
    {"None", "<description>Brez slike.</description>", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, PictureTable, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Dumps the fields of every item of a feed as the refresh cycle cuts it.
QStringList ReadFeed(const QString& feed, const QUrl& address = kFeed)
{
    const QString marked = MarkItems(feed);
    const Segments segments(marked, "<item>");
    // Segment 1 is the text before the first item, where an Atom feed may carry xml:base; without
    // one the feed's own address serves.
    const QUrl base = FeedBase(segments.at(1), address);
    // Reused for all items, so ParseItem must clear what the previous item left. The RSS 1.0 test
    // would show a leak: its first item has a date and its second none.
    NewsRecord record;
    QStringList out;
    // Segments count from 1 and items start at 2, so a feed without items gives an empty list.
    for (int n = 2; n <= segments.count(); ++n) {
        ParseItem(segments.at(n), record, base);
        // One line per item in the order title, date, link, picture, description. An empty field
        // leaves two bars side by side.
        out << QStringList{TrimSpaces(record.Title()), TrimSpaces(record.PubDate()), TrimSpaces(record.ItemLink()),
                           TrimSpaces(record.ImageUrl()), TrimSpaces(record.Description())}
                   .join('|');
    }
    return out;
}

TEST(FeedReader, AtomEntriesAsWritten)
{
    const QString feed = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://novice.si/a/">
  <title>Kanal</title><link href="http://novice.si/"/>
  <entry>
    <title type="html">Vreme &amp;amp; promet</title>
    <link rel="self" href="http://novice.si/self"/>
    <link rel="alternate" type="text/html" href="clanek/1?x=1&amp;y=2"/>
    <published>2008-10-14T10:00:00+02:00</published>
    <updated>2009-01-01T00:00:00Z</updated>
    <summary type="html">&lt;p&gt;Povzetek&lt;/p&gt;</summary>
    <content type="html">&lt;img src="/s/1.jpg"&gt;</content>
  </entry>
  <entry xml:base="/b/">
    <title>Drugi</title>
    <link href="2"/>
    <updated>2008-08-04T08:00:00.5Z</updated>
    <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><b>Vsebina</b></div></content>
  </entry>
</feed>)";
    EXPECT_EQ(ReadFeed(feed), QStringList({
        "Vreme &amp;amp; promet|Torek, 14 Okt 2008 10:00:00 +0200|http://novice.si/a/clanek/1?x=1&y=2|"
        "http://novice.si/s/1.jpg|&lt;p&gt;Povzetek&lt;/p&gt;",
        "Drugi|Ponedeljek, 04 Avg 2008 08:00:00 +0000|http://novice.si/b/2||"
        R"(<div xmlns="http://www.w3.org/1999/xhtml"><b>Vsebina</b></div>)",
    }));
    // Two entries plus the text before them make 3.
    EXPECT_EQ(SegmentCount(MarkItems(feed), "<item>"), 3) << "what the slideshow counts";
}

TEST(FeedReader, RssOneItemsWithDublinCore)
{
    const QString feed = R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
  xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel rdf:about="http://k.si/"><title>K</title><items><rdf:Seq><rdf:li resource="http://k.si/1"/></rdf:Seq></items></channel>
<item rdf:about="http://k.si/1"><title>Prvi</title><link>http://k.si/1</link>
  <dc:date>2024-03-05</dc:date><dc:description>Opis &amp; več</dc:description></item>
<item rdf:about="http://k.si/2"><title>Drugi</title><link>/2</link><description>Kratko</description></item>
</rdf:RDF>)";
    // The items list in the channel is not taken for an item. A dc:date without a time stays
    // without one, and "/2" resolves against the feed's address, not against rdf:about.
    EXPECT_EQ(ReadFeed(feed), QStringList({"Prvi|Torek, 05 Mar 2024|http://k.si/1||Opis &amp; več",
                                           "Drugi||http://kanal.si/2||Kratko"}));
}

// RSS 2.0 that is no portal's: fields the markers miss come from XML.
TEST(FeedReader, RssFallbacksOnlyWhereTheMarkersFindNothing)
{
    const QString feed = R"(<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/"
  xmlns:content="http://purl.org/rss/1.0/modules/content/"><channel><title>K</title>
<item><title>Prvi</title><link>/a</link><dc:date>2010-05-06T07:08:09-05:00</dc:date>
  <description><![CDATA[]]></description><content:encoded><![CDATA[<p>Celoten</p>]]></content:encoded></item>
<item><title>Drugi</title><pubDate>Sun, 07 Dec 2008 10:00:00 GMT</pubDate><dc:date>2010-01-01</dc:date>
  <description>Navadno &amp; besedilo</description><content:encoded>Daljše</content:encoded></item>
</channel></rss>)";
    // An empty CDATA description counts as missing, so content:encoded replaces it. The second
    // item has its own pubDate and description, so dc:date and content:encoded are ignored.
    EXPECT_EQ(ReadFeed(feed),
              QStringList({"Prvi|Četrtek, 06 May 2010 07:08:09 -0500|http://kanal.si/a||<p>Celoten</p>",
                           "Drugi|Nedelja, 07 Dec 2008 10:00:00 GMT|||Navadno &amp; besedilo"}));
}

// Items before a fault are never lost, and a stray & or an unknown entity
// loses nothing: the text stays as written.
TEST(FeedReader, BrokenFeedsGiveEveryItemThatCanBeRead)
{
    const QString atom = R"(<feed xmlns="http://www.w3.org/2005/Atom">
<entry><title>A &amp B &eacute;</title><link href="http://k.si/?a=1&b=2"/><summary>x &nbsp y</summary></entry>
<entry><title>Zlomljen</title><link href="http://k.si/z"/><summary><b>odprt</summary></entry>
<entry><title>Po napaki</title><link href="http://k.si/p"/></entry>
<entry><title>Odrezan</title><link href="http://k.si/o"/><summa)";
    // The unclosed b costs that entry its summary but not the title and link read before it, and
    // the next entry is unaffected. The last entry, cut off inside a tag, also keeps its title and
    // link.
    EXPECT_EQ(ReadFeed(atom), QStringList({
        "A &amp B &eacute;||http://k.si/?a=1&b=2||x &nbsp y",
        "Zlomljen||http://k.si/z||",
        "Po napaki||http://k.si/p||",
        "Odrezan||http://k.si/o||",
    }));
}

// No DTD is read and no entity expanded, declared or not.
TEST(FeedReader, LoadsNoDtdAndExpandsNoEntity)
{
    const QString feed = R"(<?xml version="1.0"?>
<!DOCTYPE feed [ <!ENTITY a "aaaaaaaaaaaaaaaa"> <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
  <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"> <!ENTITY ext SYSTEM "file:///etc/passwd"> ]>
<feed xmlns="http://www.w3.org/2005/Atom"><entry><title>&c; &ext;</title><summary>&c;</summary></entry></feed>)";
    // Expanded, &c; would grow to 10 * 10 * 16 = 1600 letters and &ext; would read a local file.
    EXPECT_EQ(ReadFeed(feed), QStringList({"&c; &ext;||||&c;"}));
}

TEST(FeedReader, Iso8601BecomesRfc822)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2008-10-14T10:00:00+02:00", "Tue, 14 Oct 2008 10:00:00 +0200"},
        {" 2017-11-08T23:15:58Z ", "Wed, 08 Nov 2017 23:15:58 +0000"},
        {"2008-08-04T08:00:00.123-0330", "Mon, 04 Aug 2008 08:00:00 -0330"},
        {"2008-08-04T08:00+01", "Mon, 04 Aug 2008 08:00:00 +0100"},
        {"2008-08-04", "Mon, 04 Aug 2008"},
        {"2008-02-30T08:00:00Z", "2008-02-30T08:00:00Z"},  // no such day: left as written
        {"Tue, 14 Oct 2008 10:00:00 +0200", "Tue, 14 Oct 2008 10:00:00 +0200"},
        {"", ""},
    };
    for (const auto& [iso, rfc] : cases)
        EXPECT_EQ(NormalisedDate(QString::fromUtf8(iso)), QString::fromUtf8(rfc)) << iso;
}

TEST(FeedReader, MarkItemsMarksEveryItemAndLeavesThePortalsTextAlone)
{
    const QString rss = "<rss><channel><item><title>a</title></item><item><title>b</title></item></channel></rss>";
    EXPECT_EQ(MarkItems(rss), rss);
    EXPECT_EQ(MarkItems("<rss/>"), "<rss/>");
    // Some items carry a namespace declaration, some do not.
    EXPECT_EQ(MarkItems("<rss><item>a</item><item xmlns:atom=\"x\">b</item></rss>"),
              "<rss><item>a</item><item><item xmlns:atom=\"x\">b</item></rss>");
    // A tag with attributes gets a plain marker in front and stays whole behind it, so its
    // attributes survive. A line break after the name counts like a space, and "<items/>" is left
    // alone.
    EXPECT_EQ(MarkItems("<rdf:RDF><items/><item rdf:about=\"x\"/><item\nrdf:about=\"y\">"),
              "<rdf:RDF><items/><item><item rdf:about=\"x\"/><item><item\nrdf:about=\"y\">");
}

TEST(FeedReader, PictureAddressIsWhatToFetch)
{
    // Undoes the escapes that ImageUrl keeps: spaces are trimmed and named, decimal and hex
    // references decoded, so &#x33; becomes 3.
    EXPECT_EQ(PictureAddress("  http://x.si/a.jpg?w=1&amp;h=2&#38;q=&#x33;  "), "http://x.si/a.jpg?w=1&h=2&q=3");
    EXPECT_EQ(PictureAddress("<![CDATA[http://x.si/b.jpg]]>"), "http://x.si/b.jpg");
    // An unknown entity stays as written, and the null character, which no text may hold, becomes
    // U+FFFD.
    EXPECT_EQ(PictureAddress("http://x.si/&bogus;&#0;"), QString::fromUtf8("http://x.si/&bogus;\uFFFD"));
}

}  // namespace
}  // namespace vs
