/*
 * Checks how one feed item becomes a record of title, date, link, picture and description, mostly
 * through tables of small hand-written feeds with the fields expected from them. Most tests go
 * through ReadFeed, which marks the items, cuts the text at the marks, reads the part before the
 * first item for its bases and namespace declarations, and then parses each item in that context.
 * The picture, content and CDATA tests call ParseItem directly on a single item, so nothing from a
 * feed header reaches it there. Fields are compared as the record stores them, still escaped where
 * the record keeps them so, unless a test passes them through PresentText first.
 */
#include "feed/limits.h"
#include "feed/read/feed_date.h"
#include "feed/read/feed_header.h"
#include "feed/read/item_xml.h"
#include "feed/read/mark_items.h"
#include "feed/read/news_record.h"
#include "feed/read/parse_item.h"
#include "feed/read/present_text.h"
#include "feed/read/text_scan.h"
#include "feed/read/xml_text.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

const QUrl kFeed("http://kanal.si/rss/novice.xml");

// One row of the picture table. The name becomes part of the gtest name, so it must be unique in
// its table and hold only letters, digits and underscores.
struct PictureCase {
    const char* name;
    const char* item;  // the inside of one RSS item
    // Empty when the item must give no picture. Otherwise it is the address as the record holds
    // it, already resolved but possibly still escaped: an enclosure's &amp; stays &amp; here, and
    // PictureAddress decodes it later.
    const char* picture;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the struct.
// Without it a failing case would be printed as the raw bytes of its pointers.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureTable : public ::testing::TestWithParam<PictureCase> {};

// Parses the row's markup as the inside of one item and compares only the picture, so a row may
// leave out everything else an item usually has.
TEST_P(PictureTable, FindsThePictureWhereverTheItemPutsIt)
{
    NewsRecord record;
    // The piece starts at "item>" without its opening bracket, and nothing around it declares a
    // namespace. The media, itunes and content prefixes in the rows are therefore recognised by
    // their usual spelling alone.
    ParseItem(QStringLiteral("item><title>T</title>%1</item>\n").arg(QString::fromUtf8(GetParam().item)), record,
              kFeed);
    // Both ends are trimmed before comparing, so these rows do not tell whether ImageUrl comes
    // back with spaces around it.
    EXPECT_EQ(TrimSpaces(record.ImageUrl()), QString::fromUtf8(GetParam().picture));
}

// The kind of element decides before its place in the item: an enclosure beats media:content,
// which beats a thumbnail, which beats an img in the text, even when the weaker one is written
// first. A declared type outweighs the file name, so v.jpg sent as video/mp4 is no picture, while
// e.JPEG without a type is one. A refused candidate does not end the search: a zero-sized
// media:content gives way to the thumbnail, and a one-pixel img to the next img. In SrcsetByWidth
// 146w wins because 148w is already wider than the 147-pixel frame.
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
    // A media group names the size it means for readers; without one the widest.
    {"GroupDefaultBeatsWidest",
     R"(<media:group><media:content url="http://x.si/l.jpg" width="900" medium="image"/><media:content url="http://x.si/d.jpg" width="300" medium="image" isDefault="true"/></media:group>)",
     "http://x.si/d.jpg"},
    {"DefaultThatIsAudioIsNoPicture",
     R"(<media:group><media:content url="http://x.si/a.mp3" type="audio/mpeg" isDefault="true"/><media:content url="http://x.si/p.jpg" type="image/jpeg"/></media:group>)",
     "http://x.si/p.jpg"},
    // srcset: the largest within the 147-pixel frame, else the narrowest; by
    // density, the highest within the ratio of 1.
    {"SrcsetByWidth", R"(<description><![CDATA[<img src="/s.jpg" srcset="/w100.jpg 100w, /w146.jpg 146w, /w148.jpg 148w">]]></description>)",
     "http://kanal.si/w146.jpg"},
    {"SrcsetAllTooWide", R"(<description><![CDATA[<img srcset="/w900.jpg 900w,/w300.jpg 300w" src="/s.jpg">]]></description>)",
     "http://kanal.si/w300.jpg"},
    {"SrcsetByDensity", R"(<description><![CDATA[<img src="/s.jpg" srcset="/d2.jpg 2x, /d1.jpg 1x, /d15.jpg 1.5x">]]></description>)",
     "http://kanal.si/d1.jpg"},
    {"SrcsetCommaInAddress", R"(<description><![CDATA[<img srcset="/c.jpg?w=1,2 100w, /d.jpg 900w">]]></description>)",
     "http://kanal.si/c.jpg?w=1,2"},
    {"SrcsetUnreadableFallsToSrc", R"(<description><![CDATA[<img src="/s.jpg" srcset=" , ">]]></description>)",
     "http://kanal.si/s.jpg"},
    {"ProtocolRelativeTakesTheFeedsScheme", R"(<enclosure url="//cdn.x.si/a.jpg" type="image/jpeg"/>)",
     "http://cdn.x.si/a.jpg"},
    // Counters and advertisements, by size or by where they live.
    {"CounterEnclosureIsNoPicture", R"(<enclosure url="http://feeds.feedburner.com/~r/k/~4/x.jpg" type="image/jpeg"/>)", ""},
    {"OnePixelWideIsNoPicture",
     R"(<description><![CDATA[<img src="/line.gif" width="1"><img src="/prava.jpg">]]></description>)",
     "http://kanal.si/prava.jpg"},
    {"ZeroSizeMediaFallsToThumbnail",
     R"(<media:content url="http://x.si/0.jpg" medium="image" width="0" height="0"/><media:thumbnail url="http://x.si/t.jpg"/>)",
     "http://x.si/t.jpg"},
    {"BeaconAndStatsSkipped",
     R"(<description><![CDATA[<img src="http://a.si/beacon?id=1"><img src="https://stats.wordpress.com/b.gif"><img src="/z.png">]]></description>)",
     "http://kanal.si/z.png"},
    {"AdvertInCaps", R"(<description><![CDATA[<img src="HTTP://AD.DOUBLECLICK.NET/x.jpg">]]></description>)", ""},
    // An address written as the element's text, under the same rules.
    {"ThumbnailAddressAsText", "<media:thumbnail>\n  http://x.si/k.jpg\n</media:thumbnail>", "http://x.si/k.jpg"},
    {"MediaContentAddressAsText", R"(<media:content type="image/jpeg" width="600">http://x.si/m.jpg</media:content>)",
     "http://x.si/m.jpg"},
    {"RelativeAddressAsText", "<media:thumbnail>../r.jpg</media:thumbnail>", "http://kanal.si/r.jpg"},
    {"UrlAttributeBeatsText", R"(<media:thumbnail url="http://x.si/a.jpg">http://x.si/t.jpg</media:thumbnail>)",
     "http://x.si/a.jpg"},
    {"AudioAddressAsTextIsNoPicture", R"(<media:content type="audio/mpeg">http://x.si/a.mp3</media:content>)", ""},
    {"VideoAddressAsTextIsNoPicture", R"(<media:content medium="video">http://x.si/v.jpg</media:content>)", ""},
    {"FlareButtonAsTextIsNoPicture", "<media:thumbnail>http://feeds.feedburner.com/~ff/k?i=1</media:thumbnail>", ""},
    {"TrackingPixelAsTextIsNoPicture", R"(<media:thumbnail width="1" height="1">http://x.si/p.gif</media:thumbnail>)", ""},
};

// The lambda names each test after its row instead of its index, so a case can be picked with a
// filter and keeps its name when rows are inserted above it. The prefix "Cases" can serve several
// suites because the fixture's name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Cases, PictureTable, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture frame at twice the pixels: 294 device pixels, density 2.
TEST(FeedReader, SrcsetFollowsTheDevicePixelRatio)
{
    // The frame's width is given in layout pixels and the ratio separately; widths in a srcset are
    // compared with their product, 147 * 2 = 294.
    const PictureFrame sharp{147, 2.0};
    // 290 is the widest that does not exceed 294. At a ratio of 1 the limit would be 147 and a.jpg
    // the answer, so this line fails if the ratio is left out.
    EXPECT_EQ(FromSrcset(u"a.jpg 140w, b.jpg 290w, c.jpg 600w", sharp), "b.jpg");
    EXPECT_EQ(FromSrcset(u"a.jpg 1x, b.jpg 2x, c.jpg 3x", sharp), "b.jpg");
    // Nothing is within a density of 2, so the lowest on offer is taken rather than none: 3x
    // before 4x.
    EXPECT_EQ(FromSrcset(u"a.jpg 3x, b.jpg 4x", sharp), "a.jpg");
    // An empty result tells the caller that the srcset offered nothing, which lets an img fall
    // back on its src.
    EXPECT_EQ(FromSrcset(u"", sharp), "");
}

// Dumps the fields of every item of a feed as the refresh cycle cuts it.
QStringList ReadFeed(const QString& feed, const QUrl& address = kFeed)
{
    // Puts a plain item mark before every item or entry spelled in another way, such as one with
    // attributes or a prefix. That is what lets the next line cut any kind of feed on a single
    // fixed string.
    const QString marked = MarkItems(feed);
    const Segments segments(marked, "<item>");
    // Segment 1 is everything before the first item: the root and the channel's opening, with the
    // namespaces and bases they set. It has to be read before the items, because a piece cut out
    // of the feed no longer shows what surrounded it.
    const FeedContext context = ReadFeedHeader(segments.at(1), address);
    // One record serves all the items, so a field that ParseItem failed to reset would leak into
    // the next line. The Atom test relies on this: its second entry has no picture and must not
    // show the first one's.
    NewsRecord record;
    QStringList out;
    // Segments count from 1 and the first is the header, so a feed of two items has three segments
    // and is read at 2 and 3. A feed without items skips the loop and gives an empty list.
    for (int n = 2; n <= segments.count(); ++n) {
        ParseItem(segments.at(n), record, context);
        // The order here is the one the expected strings use: title, date, link, picture,
        // description. Empty fields keep their bars, so an item with only a title reads "T||||".
        out << QStringList{TrimSpaces(record.Title()), TrimSpaces(record.PubDate()), TrimSpaces(record.ItemLink()),
                           TrimSpaces(record.ImageUrl()), TrimSpaces(record.Description())}
                   .join('|');
    }
    return out;
}

// One row for xml:base: a whole feed that holds exactly one item, and that item as ReadFeed dumps
// it.
struct BaseCase {
    const char* name;
    const char* feed;
    const char* read;  // title|date|link|picture|description
};

void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.name; }

class BaseForms : public ::testing::TestWithParam<BaseCase> {};

// An address resolves against every xml:base around it, its own element's
// included, and against no other.
TEST_P(BaseForms, ResolveWhereTheAddressStands)
{
    // The expected list has one entry, so a row also fails when its feed is cut into no item or
    // into two.
    EXPECT_EQ(ReadFeed(QString::fromUtf8(GetParam().feed)), QStringList{QString::fromUtf8(GetParam().read)});
}

const BaseCase kBaseCases[] = {
    {"RootChannelAndItem",
     R"(<rss xml:base="https://a.test/r/"><channel xml:base="c/"><item xml:base="i/"><title>T</title><link>l</link></item></channel></rss>)",
     "T||https://a.test/r/c/i/l||"},
    {"EveryPortalMarkerFoundStillTakesTheItemsBase",
     R"(<rss><channel><item xml:base="https://d.test/m/"><title>T</title><link>c</link><description><![CDATA[D]]></description>
        <pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate><enclosure url="p.jpg" length="1" type="image/jpeg" /></item></channel></rss>)",
     "T|Torek, 14 Okt 2008 10:00:00 +0200|https://d.test/m/c|https://d.test/m/p.jpg|D"},
    {"OnTheLinkItself",
     R"(<feed xmlns="http://www.w3.org/2005/Atom"><entry><title>T</title><link xml:base="https://b.test/x/" href="y"/></entry></feed>)",
     "T||https://b.test/x/y||"},
    {"OnTheContentForThePictureInIt",
     R"(<feed xmlns="http://www.w3.org/2005/Atom"><entry xml:base="https://c.test/e/"><title>T</title><link href="l"/>
        <content type="html" xml:base="p/">&lt;img src="./images/1.jpg"&gt;</content></entry></feed>)",
     "T||https://c.test/e/l|https://c.test/e/p/images/1.jpg|&lt;img src=\"./images/1.jpg\"&gt;"},
    {"OnTheMediaGroup",
     R"(<rss xmlns:media="http://search.yahoo.com/mrss/"><channel><item><title>T</title>
        <media:group xml:base="https://g.test/"><media:content url="c.jpg" medium="image"/></media:group></item></channel></rss>)",
     "T|||https://g.test/c.jpg|"},
    {"ASiblingsBaseIsNotInScope",
     R"(<feed xmlns="http://www.w3.org/2005/Atom"><entry><title>T</title><summary xml:base="https://no.test/">S</summary>
        <link href="a"/><x xml:base="https://no.test/"><y/></x><link rel="enclosure" href="p.jpg" type="image/jpeg"/></entry></feed>)",
     "T||http://kanal.si/rss/a|http://kanal.si/rss/p.jpg|S"},
    {"AnAbsoluteBaseReplacesTheOnesAround",
     R"(<feed xmlns="http://www.w3.org/2005/Atom" xml:base="https://a.test/"><entry xml:base="https://b.test/x/y/"><title>T</title>
        <link href="../z"/></entry></feed>)",
     "T||https://b.test/x/z||"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BaseForms, ::testing::ValuesIn(kBaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ` a0="" a1="" ...`: `count` attributes that mean nothing.
QString FillerAttributes(int count, const char* name = "a")
{
    QString out;
    // The number keeps the names distinct, because an attribute repeated in one tag would break
    // the XML and the test would no longer be about the count alone.
    for (int i = 0; i < count; ++i)
        out += QStringLiteral(" %1%2=\"\"").arg(QLatin1StringView(name)).arg(i);
    return out;
}

// A tag past the bound is read as one without attributes; one at the bound
// is read whole. Declarations past theirs are not taken.
TEST(FeedReader, BoundsOfATag)
{
    // Builds an item whose media:content has exactly the given number of attributes. Two of them,
    // url and medium, are written out, so the filler makes up the rest.
    const auto picture = [](int attributes) {
        return ReadFeed(QStringLiteral("<rss><channel><item><title>T</title><media:content url=\"http://k.si/m.jpg\""
                                       " medium=\"image\"%1/></item></channel></rss>")
                            .arg(FillerAttributes(attributes - 2)));
    };
    EXPECT_EQ(picture(limits::kMaxAttributesPerTag), QStringList{"T|||http://k.si/m.jpg|"});
    // One attribute too many costs the tag its url as well, though that stands first. The item
    // itself survives: its title is still read.
    EXPECT_EQ(picture(limits::kMaxAttributesPerTag + 1), QStringList{"T||||"});

    // Declares w last, after the given number of other prefixes, so with n before it w is
    // declaration n + 1 of the element. The prefix is not one of the usual ones, so the date can
    // be found only if that declaration is taken.
    const auto date = [](int declarationsBefore) {
        QString others;
        for (int i = 0; i < declarationsBefore; ++i)
            others += QStringLiteral(" xmlns:p%1=\"http://p.test/%1\"").arg(i);
        return ReadFeed(QStringLiteral("<rss><channel><item%1 xmlns:w=\"http://purl.org/dc/elements/1.1/\"><title>T</title>"
                                       "<w:date>2024-03-05</w:date></item></channel></rss>")
                            .arg(others));
    };
    // With one less than the bound before it, w is the last declaration that is still taken. This
    // tag holds as many xmlns attributes as the declaration bound allows, and they count as
    // attributes too, so the bound on attributes must not be the smaller of the two.
    EXPECT_EQ(date(limits::kMaxDeclarationsPerElement - 1), QStringList{"T|2024-03-05|||"});
    // Now w falls just past the bound and stays unknown, so only the date is lost.
    EXPECT_EQ(date(limits::kMaxDeclarationsPerElement), QStringList{"T||||"});

    // A root of too many attributes declares nothing and sets no base.
    const QString root = QStringLiteral("<rss xmlns:w=\"http://purl.org/dc/elements/1.1/\" xml:base=\"https://r.test/\"%1>"
                                        "<channel><item><title>T</title><link>l</link><w:date>2024-03-05</w:date></item></channel></rss>");
    // The root's own xmlns:w and xml:base count towards the bound, so two fewer fillers put the
    // tag exactly at it: the date is read and the link resolves against r.test.
    EXPECT_EQ(ReadFeed(root.arg(FillerAttributes(limits::kMaxAttributesPerTag - 2))),
              QStringList{"T|2024-03-05|https://r.test/l||"});
    // One more filler loses both at once: w is unknown, so there is no date, and the link falls
    // back on the feed's address.
    EXPECT_EQ(ReadFeed(root.arg(FillerAttributes(limits::kMaxAttributesPerTag - 1))), QStringList{"T||http://kanal.si/rss/l||"});
}

// Shows which of several Atom elements wins: the alternate link over the self link, published over
// updated, and the summary over the content for the description. The content is still searched for
// a picture when the summary has none.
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
        "Vreme &amp;amp; promet|2008-10-14T10:00:00+02:00|http://novice.si/a/clanek/1?x=1&y=2|"
        "http://novice.si/s/1.jpg|&lt;p&gt;Povzetek&lt;/p&gt;",
        "Drugi|2008-08-04T08:00:00.5Z|http://novice.si/b/2||"
        R"(<div xmlns="http://www.w3.org/1999/xhtml"><b>Vsebina</b></div>)",
    }));
    // Two entries give three segments, since the part before the first one counts as well.
    EXPECT_EQ(SegmentCount(MarkItems(feed), "<item>"), 3) << "what the slideshow counts";
}

TEST(FeedReader, RssOneItemsWithDublinCore)
{
    // In RSS 1.0 the items stand beside the channel, not inside it, and the channel holds an
    // "items" element that must not be cut as an item. Both items carry rdf:about, so neither is
    // found by the bare item tag alone.
    const QString feed = R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
  xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel rdf:about="http://k.si/"><title>K</title><items><rdf:Seq><rdf:li resource="http://k.si/1"/></rdf:Seq></items></channel>
<item rdf:about="http://k.si/1"><title>Prvi</title><link>http://k.si/1</link>
  <dc:date>2024-03-05</dc:date><dc:description>Opis &amp; več</dc:description></item>
<item rdf:about="http://k.si/2"><title>Drugi</title><link>/2</link><description>Kratko</description></item>
</rdf:RDF>)";
    // Dublin Core's date and description fill the fields the first item has no plain elements for.
    // The description keeps its &amp; as written, and "/2" resolves from the host of the feed's
    // address.
    EXPECT_EQ(ReadFeed(feed), QStringList({"Prvi|2024-03-05|http://k.si/1||Opis &amp; več",
                                           "Drugi||http://kanal.si/2||Kratko"}));
}

// RSS 2.0 that is no portal's: fields the markers miss come from XML.
TEST(FeedReader, RssFallbacksOnlyWhereTheMarkersFindNothing)
{
    // The first item has an empty CDATA description, which must count as nothing found, or
    // content:encoded would not be reached. The second has both forms of date and of text, so it
    // shows whether a fallback wrongly replaces a field that was there.
    const QString feed = R"(<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/"
  xmlns:content="http://purl.org/rss/1.0/modules/content/"><channel><title>K</title>
<item><title>Prvi</title><link>/a</link><dc:date>2010-05-06T07:08:09-05:00</dc:date>
  <description><![CDATA[]]></description><content:encoded><![CDATA[<p>Celoten</p>]]></content:encoded></item>
<item><title>Drugi</title><pubDate>Sun, 07 Dec 2008 10:00:00 GMT</pubDate><dc:date>2010-01-01</dc:date>
  <description>Navadno &amp; besedilo</description><content:encoded>Daljše</content:encoded></item>
</channel></rss>)";
    // In the second item pubDate wins over dc:date and the description over content:encoded.
    // Having no link element, it keeps an empty link and does not take the feed's address.
    EXPECT_EQ(ReadFeed(feed),
              QStringList({"Prvi|2010-05-06T07:08:09-05:00|http://kanal.si/a||<p>Celoten</p>",
                           "Drugi|Nedelja, 07 Dec 2008 10:00:00 GMT|||Navadno &amp; besedilo"}));
}

// Items before a fault are never lost, a stray & or an unknown entity
// loses nothing (the text stays as written), and an element left open is
// closed by the one around it, as HTML closes it.
TEST(FeedReader, BrokenFeedsGiveEveryItemThatCanBeRead)
{
    // Each entry after the first has its own trouble or follows one: an open b element, a sound
    // entry after it, and a feed that breaks off in the middle of a tag.
    const QString atom = R"(<feed xmlns="http://www.w3.org/2005/Atom">
<entry><title>A &amp B &eacute;</title><link href="http://k.si/?a=1&b=2"/><summary>x &nbsp y</summary></entry>
<entry><title>Zlomljen</title><link href="http://k.si/z"/><summary><b>odprt</summary></entry>
<entry><title>Po napaki</title><link href="http://k.si/p"/></entry>
<entry><title>Odrezan</title><link href="http://k.si/o"/><summa)";
    // The open b ends with its summary, so the text read is what stood inside it and the next
    // entry is untouched. The last entry keeps the title and link that were complete before the
    // cut.
    EXPECT_EQ(ReadFeed(atom), QStringList({
        "A &amp B &eacute;||http://k.si/?a=1&b=2||x &nbsp y",
        "Zlomljen||http://k.si/z||<b>odprt",
        "Po napaki||http://k.si/p||",
        "Odrezan||http://k.si/o||",
    }));
}

// No DTD is read and no entity expanded, declared or not.
TEST(FeedReader, LoadsNoDtdAndExpandsNoEntity)
{
    // Expanded, c would become ten times b and so a hundred copies of a, and ext would bring in a
    // local file. The expected text holds the bare references, so any expansion at all makes the
    // test fail.
    const QString feed = R"(<?xml version="1.0"?>
<!DOCTYPE feed [ <!ENTITY a "aaaaaaaaaaaaaaaa"> <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
  <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"> <!ENTITY ext SYSTEM "file:///etc/passwd"> ]>
<feed xmlns="http://www.w3.org/2005/Atom"><entry><title>&c; &ext;</title><summary>&c;</summary></entry></feed>)";
    EXPECT_EQ(ReadFeed(feed), QStringList({"&c; &ext;||||&c;"}));
}

TEST(FeedReader, MarkItemsMarksEveryItemAndLeavesThePortalsTextAlone)
{
    const QString rss = "<rss><channel><item><title>a</title></item><item><title>b</title></item></channel></rss>";
    // Items already written as the bare tag need no mark. A second one would cut an empty segment
    // before each of them and double the count.
    EXPECT_EQ(MarkItems(rss), rss);
    EXPECT_EQ(MarkItems("<rss/>"), "<rss/>");
    // Some items carry a namespace declaration, some do not.
    EXPECT_EQ(MarkItems("<rss><item>a</item><item xmlns:atom=\"x\">b</item></rss>"),
              "<rss><item>a</item><item><item xmlns:atom=\"x\">b</item></rss>");
    // The mark is put in front and the original tag kept, since its attributes and declarations
    // are still needed when the item is parsed. A line break ends the tag's name as a space does,
    // a self-closed item is marked too, and "items" is left alone.
    EXPECT_EQ(MarkItems("<rdf:RDF><items/><item rdf:about=\"x\"/><item\nrdf:about=\"y\">"),
              "<rdf:RDF><items/><item><item rdf:about=\"x\"/><item><item\nrdf:about=\"y\">");
    // Items and entries under any prefix; names that only begin so are none.
    EXPECT_EQ(MarkItems("<a:feed><atom:entry>1</atom:entry><rss:item>2</rss:item><rdf:item/><x-1.y_z:entry\t>"
                        "<rdf:items/><atom:entryx/><itemize/><:item/><item:x/>"),
              "<a:feed><item><atom:entry>1</atom:entry><item><rss:item>2</rss:item><item><rdf:item/>"
              "<item><x-1.y_z:entry\t><rdf:items/><atom:entryx/><itemize/><:item/><item:x/>");
    // The second argument limits how many items are marked: with 1, only the first entry is, which
    // makes two segments instead of three.
    EXPECT_EQ(SegmentCount(MarkItems("<f><e:entry/><e:entry/></f>", 1), "<item>"), 2) << "capped";
}

// One row for namespaces. The read string has the same five fields as in BaseCase, so a name that
// must not be recognised shows up as an empty field.
struct NamespaceCase {
    const char* name;
    const char* feed;  // a whole feed of one item
    const char* read;  // title|date|link|picture|description
};

void PrintTo(const NamespaceCase& c, std::ostream* os) { *os << c.name; }

class NamespaceForms : public ::testing::TestWithParam<NamespaceCase> {};

// Elements are known by their namespace, not by how a feed spells its prefix.
TEST_P(NamespaceForms, ReadByNamespaceAndLocalName)
{
    EXPECT_EQ(ReadFeed(QString::fromUtf8(GetParam().feed)), QStringList{QString::fromUtf8(GetParam().read)});
}

// A prefix means what the nearest declaration in scope says. A usual prefix such as dc or media
// works undeclared, but an item that binds dc to something else loses its date, and a declaration
// on a closed or sibling element does not count. Names are matched with some tolerance: letter
// case, https for http and a missing final slash still fit. In that row media:content also beats
// the itunes image written before it. The last row shows that rdf:about is not taken as a link.
const NamespaceCase kNamespaceCases[] = {
    {"AtomUnderAPrefixOfItsOwn",
     R"(<a:feed xmlns:a="http://www.w3.org/2005/Atom"><a:title>K</a:title><a:entry><a:title>T</a:title>
        <a:link href="http://k.si/1"/><a:updated>2024-01-02T03:04:05Z</a:updated><a:summary>S</a:summary></a:entry></a:feed>)",
     "T|2024-01-02T03:04:05Z|http://k.si/1||S"},
    {"RssOneUnderAPrefix",
     R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:r="http://purl.org/rss/1.0/">
        <r:item rdf:about="x"><r:title>T</r:title><r:link>http://k.si/2</r:link><r:description>D</r:description></r:item></rdf:RDF>)",
     "T||http://k.si/2||D"},
    {"RssNinetyDefaultNamespace",
     R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://my.netscape.com/rdf/simple/0.9/">
        <item><title xml:lang="en">T</title><link xml:lang="en">http://k.si/3</link></item></rdf:RDF>)",
     "T||http://k.si/3||"},
    {"ItemTakesTheDefaultNamespaceAway",
     R"(<feed xmlns="http://www.w3.org/2005/Atom"><item xmlns=""><title a="1">T</title><pubDate x="1">Tue, 14 Oct 2008 10:00:00 GMT</pubDate></item></feed>)",
     "T|Torek, 14 Okt 2008 10:00:00 GMT|||"},
    {"DeclaredOnTheChannel",
     R"(<rss><channel xmlns:w="http://purl.org/dc/elements/1.1/"><item><title>T</title><w:date>2024-03-05</w:date></item></channel></rss>)",
     "T|2024-03-05|||"},
    {"DeclaredOnTheItem",
     R"(<rss><channel><item xmlns:q="http://purl.org/rss/1.0/modules/content/"><title>T</title><q:encoded>E</q:encoded></item></channel></rss>)",
     "T||||E"},
    {"ADeclarationEndsWithItsElement",
     R"(<rss><channel><item><title>T</title><x xmlns:m="http://search.yahoo.com/mrss/"/><m:thumbnail url="http://k.si/t.jpg"/></item></channel></rss>)",
     "T||||"},
    {"TheItemsDeclarationWinsOverTheRoots",
     R"(<rss xmlns:dc="http://purl.org/dc/elements/1.1/"><channel><item xmlns:dc="http://k.si/other"><title>T</title><dc:date>2024-03-05</dc:date></item></channel></rss>)",
     "T||||"},
    {"ASiblingsDeclarationIsNotInScope",
     R"(<rdf:RDF xmlns="http://purl.org/rss/1.0/"><channel xmlns:d="http://k.si/d"><title>K</title></channel>
        <item><title>T</title><d:description>D</d:description></item></rdf:RDF>)",
     "T||||"},
    {"ATitleOfAnotherVocabularyIsNoTitle",
     R"(<rss><channel><item><f:title xmlns:f="http://k.si/f">F</f:title><media:title>M</media:title><description>D</description></item></channel></rss>)",
     "||||D"},
    {"UsualPrefixesNobodyDeclared",
     R"(<rss><channel><item><title>T</title><dc:date>2024-03-05</dc:date><media:thumbnail url="http://k.si/t.jpg"/></item></channel></rss>)",
     "T|2024-03-05||http://k.si/t.jpg|"},
    {"NamespaceNamesAsFeedsMisspellThem",
     R"(<rss xmlns:m="HTTPS://search.yahoo.com/mrss" xmlns:p="http://www.itunes.com/DTDs/Podcast-1.0.dtd"><channel>
        <item><title>T</title><p:image href="http://k.si/p.png"/><m:content url="http://k.si/m.jpg" medium="image"/></item></channel></rss>)",
     "T|||http://k.si/m.jpg|"},
    {"DublinCoreTitleAndTermsDate",
     R"(<rdf:RDF xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:t="http://purl.org/dc/terms/">
        <item rdf:about="x"><dc:title>D</dc:title><t:modified>2024-03-05T01:02:03Z</t:modified></item></rdf:RDF>)",
     "D|2024-03-05T01:02:03Z|||"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NamespaceForms, ::testing::ValuesIn(kNamespaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One row for content modes. Unlike the other tables, it states the description as the card
// presents it, with markup removed and entities decoded.
struct ContentCase {
    const char* name;
    const char* content;  // an Atom entry's content element
    const char* shown;    // what the card shows of the description
    const char* picture;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class ContentModes : public ::testing::TestWithParam<ContentCase> {};

// Atom 0.3's modes and Atom 1.0's types: each text as its writer meant it.
TEST_P(ContentModes, ShowWhatTheWriterMeant)
{
    // Every row stands in an Atom 0.3 feed, including those that use the type names of Atom 1.0.
    // The attributes on the content element are what tells the forms apart.
    const QString feed = QStringLiteral(R"(<feed xmlns="http://purl.org/atom/ns#"><entry><title>T</title>%1</entry></feed>)")
                             .arg(QString::fromUtf8(GetParam().content));
    const Segments segments(MarkItems(feed), "<item>");
    NewsRecord record;
    // Segment 2 is the entry. The header is not read here, unlike in ReadFeed, so ParseItem gets
    // the feed's address but nothing that the feed element declares.
    ParseItem(segments.at(2), record, kFeed);
    EXPECT_EQ(PresentText(TrimSpaces(record.Description())), QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(TrimSpaces(record.ImageUrl()), QString::fromUtf8(GetParam().picture));
}

// Escaped content loses one layer as XML and one as HTML: &amp;amp; becomes &amp; and then the &
// that is shown. Plain text stops after the first, so the tag in AtomTextIsPlain stays visible and
// gives no picture. Line breaks and spaces inside base64 are ignored, and input that is not base64
// gives an empty description rather than its raw characters. Content that only points elsewhere by
// src yields no text.
const ContentCase kContentCases[] = {
    {"Escaped", R"(<content type="text/html" mode="escaped">&lt;b&gt;A&lt;/b&gt; &amp;amp; B&lt;img src="/e.jpg"&gt;</content>)",
     "A & B", "http://kanal.si/e.jpg"},
    // "<p>Base &amp; <img src="/b.jpg"></p>"
    {"Base64Html", R"(<content type="text/html" mode="base64">PHA+QmFzZSAmYW1wOyA8aW1nIHNyYz0iL2IuanBnIj48L3A+</content>)",
     "Base &", "http://kanal.si/b.jpg"},
    {"Base64OverLinesInCdata", "<content type=\"text/html\" mode=\"base64\"><![CDATA[PHA+QmFzZSAmYW1wOyA8aW1n\n"
                               "  IHNyYz0iL2IuanBnIj48L3A+]]></content>",
     "Base &", "http://kanal.si/b.jpg"},
    // "a <b> ]]> c"
    {"Base64PlainText", R"(<content type="text/plain" mode="base64">YSA8Yj4gXV0+IGM=</content>)", "a <b> ]]> c", ""},
    {"Base64ThatIsNone", R"(<content type="text/html" mode="base64">!!!</content>)", "", ""},
    {"XmlInline", R"(<content type="application/xhtml+xml" mode="xml"><div xmlns="http://www.w3.org/1999/xhtml"><p>X</p><img src="/x.jpg"/></div></content>)",
     "X", "http://kanal.si/x.jpg"},
    {"AtomTextIsPlain", R"(<content type="text">a &lt;img src="/no.jpg"&gt; b</content>)", R"(a <img src="/no.jpg"> b)", ""},
    {"AtomXhtmlHoldsThePicture", R"(<content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">Y<img src="/y.jpg"/></div></content>)",
     "Y", "http://kanal.si/y.jpg"},
    {"OutOfLineContentIsNoText", R"(<content src="http://k.si/full.html" type="text/html"/>)", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContentModes, ::testing::ValuesIn(kContentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text split over CDATA sections (as a text holding "]]>" must be) is one text.
TEST(FeedReader, SplitCdataIsOneText)
{
    // In the third pair the first section ends at the first "]]>", which leaves "x ]]", and the
    // second adds "> y", giving "x ]]> y". In the fourth the text between the sections belongs to
    // the whole, and each paragraph starts a line of its own.
    const std::pair<const char*, const char*> cases[] = {
        {"<![CDATA[a]]><![CDATA[b]]>", "ab"},
        {"<![CDATA[]]><![CDATA[b]]>", "b"},
        {"<![CDATA[x ]]]]><![CDATA[> y]]>", "x ]]> y"},
        {"<![CDATA[<p>a</p>]]> in <![CDATA[<p>b</p>]]>", "a\nin\nb"},
        {"<![CDATA[<p>Ena</p>]]>", "Ena"},
        // A section that never ends is read as if it had not been opened.
        {"<![CDATA[odprto", "odprto"},
    };
    for (const auto& [written, shown] : cases) {
        NewsRecord record;
        // No feed address is passed, as the texts hold nothing to resolve.
        ParseItem(QStringLiteral("item><title>T</title><description>%1</description></item>").arg(QString::fromUtf8(written)),
                  record);
        EXPECT_EQ(PresentText(TrimSpaces(record.Description())), QString::fromUtf8(shown)) << written;
        // The same text again as a title. The attribute keeps the bare title tag from occurring in
        // the item, so a reader that only searches for that string would find nothing here.
        ParseItem(QStringLiteral("item><title x=\"1\">%1</title></item>").arg(QString::fromUtf8(written)), record);
        EXPECT_EQ(PresentText(TrimSpaces(record.Title())), QString::fromUtf8(shown)) << "title " << written;
    }
}

TEST(FeedReader, PictureAddressIsWhatToFetch)
{
    // Spaces at both ends go, and named, decimal and hexadecimal references are decoded: &#38; is
    // an ampersand and &#x33; is the digit 3.
    EXPECT_EQ(PictureAddress("  http://x.si/a.jpg?w=1&amp;h=2&#38;q=&#x33;  "), "http://x.si/a.jpg?w=1&h=2&q=3");
    EXPECT_EQ(PictureAddress("<![CDATA[http://x.si/b.jpg]]>"), "http://x.si/b.jpg");
    // An unknown entity stays as written, while a reference to character 0, which no XML text may
    // hold, becomes the replacement character instead of a null inside the address.
    EXPECT_EQ(PictureAddress("http://x.si/&bogus;&#0;"), QString::fromUtf8("http://x.si/&bogus;\uFFFD"));
}

}  // namespace
}  // namespace vs
