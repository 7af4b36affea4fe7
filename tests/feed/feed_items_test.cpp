// Reading a whole feed as the refresh's worker does: bytes to text, text to
// items ready to file and show. Each hostile shape is a megabyte, where a
// step that runs back over what it read would take minutes.
#include "hostile_feeds.h"

#include "feed/limits.h"
#include "feed/read/item_xml.h"
#include "feed/read/present_text.h"
#include "feed/read/feed_items.h"
#include "feed/read/text_scan.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace vs {
namespace {

const QUrl kAddress("http://portal.test/novice/feed.xml");

struct Read {
    int segments = -1;
    std::vector<PreparedItem> items;
};

Read ReadAll(const QByteArray& bytes, Cancelled cancelled = nullptr)
{
    Read read;
    ReadFeedItems(
        FeedTextOf(bytes), kAddress, [&read](int n) { read.segments = n; },
        [&read](PreparedItem&& item) { read.items.push_back(std::move(item)); }, cancelled);
    return read;
}

NewsRecord RecordOf(const PreparedItem& item)
{
    NewsRecord record;
    UnpackRecord(record, item.packed);
    return record;
}

}  // namespace
}  // namespace vs

namespace vs::test {
void PrintTo(const HostileFeed& feed, std::ostream* os) { *os << feed.name; }
}  // namespace vs::test

namespace vs {
namespace {

class HostileFeedTest : public ::testing::TestWithParam<test::HostileFeed> {};

TEST_P(HostileFeedTest, IsReadToItsBoundAndShowsTheItem)
{
    const test::HostileFeed& shape = GetParam();
    const Read read = ReadAll(shape.build(1024 * 1024));
    ASSERT_EQ(read.segments, 2);
    ASSERT_EQ(read.items.size(), 1u);
    const PreparedItem& item = read.items.front();
    EXPECT_EQ(item.card.title, QString::fromUtf8(shape.title));
    EXPECT_EQ(item.key, QString::fromUtf8(shape.title));
    const QString start = QString::fromUtf8(shape.descriptionStart);
    EXPECT_EQ(item.card.description.left(start.size()), start) << qPrintable(item.card.description.left(80));
    if (start.isEmpty()) {
        EXPECT_EQ(item.card.description, QString());
    }
    EXPECT_LE(item.card.description.size(), NewsRecord::kDescription);
    // Only the root's and the channel's bases count, so the link is the feed's neighbour.
    EXPECT_EQ(TrimSpaces(RecordOf(item).ItemLink()), "http://portal.test/novice/clanek.html");
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileFeedTest, ::testing::ValuesIn(test::HostileFeeds()),
                         [](const auto& info) { return std::string(info.param.name); });

// A field longer than the bound keeps what came up to it: the card's part.
TEST(ReadFeed, FieldRunningPastTheItemBoundKeepsItsStart)
{
    const QByteArray atom = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>Dolga</title><summary>" +
                            QByteArray(2 * limits::kMaxItemChars, 'x') + "</summary><link href=\"a\"/></entry></feed>";
    const Read read = ReadAll(atom);
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].card.title, "Dolga");
    EXPECT_EQ(RecordOf(read.items[0]).Description(), QString(NewsRecord::kDescription, 'x'));
}

TEST(ReadFeed, ItemsPastTheCapAreLeftOutWithTheRestOfTheText)
{
    QByteArray feed = "<rss><channel>";
    for (int i = 1; i <= limits::kMaxItems + 5; ++i)
        feed += (i % 2 ? "<item><title>" : "<item rdf:about=\"x\"><title>") + QByteArray::number(i) + "</title></item>";
    feed += "</channel></rss>";
    const QString text = FeedTextOf(feed);
    EXPECT_EQ(SegmentCount(text, "<item>"), limits::kMaxItems + 1);
    EXPECT_TRUE(text.endsWith(QString("<title>%1</title></item>").arg(limits::kMaxItems))) << qPrintable(text.right(60));
    const Read read = ReadAll(feed);
    ASSERT_EQ(read.items.size(), size_t(limits::kMaxItems));
    EXPECT_EQ(read.items.back().key, QString::number(limits::kMaxItems));
}

TEST(ReadFeed, BaseComesFromTheRootAndTheChannelOnly)
{
    const QString header = R"(<rss xml:base="http://a.test/x/"><channel xml:base="y/"><title xml:base="/z/">T</title>)";
    EXPECT_EQ(FeedBase(header, kAddress), QUrl("http://a.test/x/y/"));
    EXPECT_EQ(FeedBase("<rss><channel><image xml:base=\"/no/\"/>", kAddress), kAddress);
    EXPECT_EQ(FeedBase(R"(<feed xml:base="../b/"><link xml:base="/no/"/>)", kAddress), QUrl("http://portal.test/b/"));
    EXPECT_EQ(FeedBase("not xml at all", kAddress), kAddress);
}

std::atomic<int> g_itemsBeforeCancel{0};

bool CancelAfterFirstItems() noexcept { return g_itemsBeforeCancel.fetch_sub(1) <= 0; }

// The end or a newer refresh stops a read between items and inside them.
TEST(ReadFeed, StopsWhenCancelled)
{
    QByteArray feed = "<rss><channel>";
    for (int i = 1; i <= 100; ++i)
        feed += "<item><title>N" + QByteArray::number(i) + "</title></item>";
    feed += "</channel></rss>";
    g_itemsBeforeCancel = 3;
    const Read read = ReadAll(feed, &CancelAfterFirstItems);
    EXPECT_EQ(read.segments, 101);
    EXPECT_LT(read.items.size(), 5u);

    // Inside one long item: what it read is given up.
    g_itemsBeforeCancel = 0;
    const QByteArray one = test::HostileFeeds().front().build(1024 * 1024);
    const Segments segments(FeedTextOf(one), "<item>");
    const ItemElements elements = ItemElementsOf(segments.at(2), {}, &CancelAfterFirstItems);
    EXPECT_TRUE(elements.title.isEmpty());
}

}  // namespace
}  // namespace vs

namespace vs {
namespace {

// title|date|link|picture|description as the card shows them, per item read.
QStringList CardsOf(const QByteArray& bytes, const QByteArray& contentType = {})
{
    QStringList out;
    ReadFeedItems(FeedTextOf(bytes, contentType), kAddress, [](int) {}, [&out](PreparedItem&& item) {
        const NewsRecord record = RecordOf(item);
        out << QStringList{item.card.title, item.card.date, PresentLink(record.ItemLink()), item.pictureAddress,
                           item.card.description}
                   .join('|');
    });
    return out;
}

struct JsonCase {
    const char* name;
    QByteArray json;
    QByteArray contentType;
    QStringList cards;  // empty: no JSON Feed, read as today
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

class JsonFeedFields : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonFeedFields, ReadAsItsRssText)
{
    EXPECT_EQ(CardsOf(GetParam().json, GetParam().contentType), GetParam().cards);
}

const QByteArray kV11 = R"("version":"https://jsonfeed.org/version/1.1")";

const JsonCase kJsonCases[] = {
    {"AllFields",
     "{" + kV11 + R"(,"title":"K","items":[{"id":"1","title":"T","url":"https://j.si/1?a=1&b=2",
        "date_published":"2024-03-05T06:07:08+01:00","image":"https://j.si/i.jpg","content_html":"<p>H &amp; <b>b</b></p>"}]})",
     {}, {"T|2024-03-05T06:07:08+01:00|https://j.si/1?a=1&b=2|https://j.si/i.jpg|H & b"}},
    {"HtmlBeatsTextBeatsSummary",
     "{" + kV11 + R"(,"items":[{"title":"A","content_html":"<i>h</i>","content_text":"t","summary":"s"},
        {"title":"B","content_text":"<i>t</i> & u","summary":"s"},{"title":"C","summary":"s <x>"}]})",
     {}, {"A||||h", "B||||<i>t</i> & u", "C||||s <x>"}},
    {"BannerWhenNoImageAndPictureFromHtml",
     "{" + kV11 + R"(,"items":[{"title":"A","banner_image":"/b.png"},{"title":"B","content_html":"<img src='/c.jpg'>x"}]})",
     {}, {"A|||http://portal.test/b.png|", "B|||http://portal.test/c.jpg|x"}},
    {"ModifiedWhenNotPublished", "{" + kV11 + R"(,"items":[{"title":"A","date_modified":"2024-03-05"}]})", {},
     {"A|2024-03-05|||"}},
    {"TextsThatLookLikeMarkupStayText",
     "{" + kV11 + R"(,"items":[{"title":"<item> & </item>]]>","url":"https://j.si/\"q\""}]})", {},
     {"<item> & </item>]]>||https://j.si/\"q\"||"}},
    {"NoTitleTakesTheDescriptionsWords",
     "{" + kV11 + R"(,"items":[{"content_text":"Kratek opis"},{"image":"https://j.si/only.jpg"},{"title":" "}]})", {},
     {"Kratek opis||||Kratek opis"}},
    {"VersionOne", R"({"version":"https://jsonfeed.org/version/1","items":[{"title":"A"}]})", {}, {"A||||"}},
    {"ServedAsJsonFeedWithoutVersion", R"({"items":[{"title":"A"}]})", "application/feed+json; charset=utf-8",
     {"A||||"}},
    {"ByteOrderMarkAndSpaces", "\xEF\xBB\xBF \n{" + kV11 + R"(,"items":[{"title":"A"}]})", {}, {"A||||"}},
    {"ItemsThatAreNoObjectsAreSkipped", "{" + kV11 + R"(,"items":[1,"x",null,{"title":"A"}]})", {}, {"A||||"}},
    {"OtherVersionIsNoJsonFeed", R"({"version":"https://example.test/version/1","items":[{"title":"A"}]})", {}, {}},
    {"NoItemsIsNoJsonFeed", "{" + kV11 + R"(,"items":{"title":"A"}})", "application/feed+json", {}},
    {"AnArrayIsNoJsonFeed", R"([{"version":"https://jsonfeed.org/version/1.1","items":[]}])", {}, {}},
    {"BrokenJsonIsNoJsonFeed", "{" + kV11 + R"(,"items":[{"title":"A"})", {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonFeedFields, ::testing::ValuesIn(kJsonCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFeed, JsonFeedIsBoundedLikeAnyFeed)
{
    QByteArray json = "{" + kV11 + ",\"items\":[";
    const QByteArray longTitle(limits::kMaxJsonShortChars * 4, 'x');
    for (int i = 0; i < limits::kMaxItems + 3; ++i)
        json += (i ? ",{\"title\":\"" : "{\"title\":\"") + (i ? QByteArray::number(i) : longTitle) + "\"}";
    json += "]}";
    const QString text = FeedTextOf(json);
    EXPECT_EQ(SegmentCount(text, "<item>"), limits::kMaxItems + 1);
    const Segments segments(text, "<item>");
    EXPECT_EQ(segments.view(2).count(u'x'), limits::kMaxJsonShortChars) << "the long title is cut";
    EXPECT_EQ(PrepareItem(segments.view(2), {}).key, QString(NewsRecord::kTitle, 'x'));
}

// An item with nothing to show is not in the feed text at all: the slideshow
// counts what is stored, and nothing of the items around it is lost.
TEST(ReadFeed, ItemsWithNothingToShowAreLeftOutAndTheCountHolds)
{
    const QByteArray feed = "<rss xmlns:a=\"http://www.w3.org/2005/Atom\"><channel><title>K</title>"
                            "<item><link>http://k.si/0</link></item>"
                            "<item><title>Prva</title></item>"
                            "<item><title> </title><description><![CDATA[<img src=\"x.jpg\">]]></description></item>"
                            "<item><description>&lt;p&gt;Opis&lt;/p&gt;</description></item>"
                            "<a:entry><a:title>Atom</a:title></a:entry>"
                            "<a:entry><a:title type=\"html\">&lt;b&gt;&lt;/b&gt;</a:title></a:entry>"
                            "<item><title>Zadnja</title></item></channel></rss>";
    const QString text = FeedTextOf(feed);
    EXPECT_EQ(text, "<rss xmlns:a=\"http://www.w3.org/2005/Atom\"><channel><title>K</title>"
                    "<item><title>Prva</title></item>"
                    "<item><description>&lt;p&gt;Opis&lt;/p&gt;</description></item>"
                    "<item><a:entry><a:title>Atom</a:title></a:entry>"
                    "<item><title>Zadnja</title></item></channel></rss>");
    const Read read = ReadAll(feed);
    ASSERT_EQ(read.segments, 5);
    ASSERT_EQ(read.items.size(), 4u);
    QStringList titles;
    for (const PreparedItem& item : read.items)
        titles << item.card.title;
    EXPECT_EQ(titles, QStringList({"Prva", "Opis", "Atom", "Zadnja"}));

    // A feed whose items all show something is taken in as it is.
    const QByteArray whole = "<rss><channel><item><title>a</title></item><item><description>b</description></item>";
    EXPECT_EQ(FeedTextOf(whole), QString::fromLatin1(whole));
    // One of nothing but empty items keeps its header alone.
    EXPECT_EQ(FeedTextOf("<rss><channel><title>K</title><item></item><item/>"), "<rss><channel><title>K</title>");
}

// Its key, the title the picture is filed under, is the title the card shows.
TEST(ReadFeed, AnItemWithoutATitleIsTitledByItsDescription)
{
    const QByteArray feed = "<rss><channel><item><description>&lt;p&gt;Na Primorskem so v &amp;scaron;oli "
                            "zabele&#382;ili mo&#269;an potres &amp;amp; veter&lt;/p&gt;</description>"
                            "<enclosure url=\"http://k.si/p.jpg\" type=\"image/jpeg\"/></item>"
                            "<item><description>a &amp;lt;b&amp;gt; c</description></item></channel></rss>";
    const Read read = ReadAll(feed);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].card.title, QString::fromUtf8("Na Primorskem so v šoli zabeležili…"));
    CardText stored = CardTextOf(RecordOf(read.items[0]));
    stored.site = kAddress.host();
    EXPECT_EQ(read.items[0].card, stored) << "the stored record shows the same";
    EXPECT_EQ(read.items[0].key, TrimSpaces(RecordOf(read.items[0]).Title()));
    EXPECT_EQ(read.items[1].card.title, "a <b> c");
    EXPECT_EQ(CardTextOf(RecordOf(read.items[1])).title, "a <b> c");
}

// The footer prompt names where the item comes from: the host of the feed's
// own address, as the design's prompt names the portal's host.
TEST(ReadFeed, EveryCardNamesTheHostOfItsFeedsAddress)
{
    const QByteArray feed = "<rss><channel><item><title>a</title></item><item><title>b</title></item></channel></rss>";
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.korvana.si/feeds/00.xml", "www.korvana.si"},
        {"https://Novice.Example.COM:8443/rss?kanal=1#x", "novice.example.com"},
        {"http://127.0.0.1:8080/feeds/00.xml", "127.0.0.1"},
        {"http://[::1]:8080/feed", "::1"},
        {"https://user:secret@feeds.example.org/a.xml", "feeds.example.org"},
        {"file:///home/uporabnik/novice.xml", ""},
        {"", ""},
    };
    for (const auto& [address, site] : cases) {
        QStringList sites;
        ReadFeedItems(FeedTextOf(feed), QUrl(QString::fromUtf8(address)), [](int) {},
                      [&sites](PreparedItem&& item) { sites << item.card.site; });
        EXPECT_EQ(sites, QStringList({site, site})) << address;
    }
}

}  // namespace
}  // namespace vs
