// Reading a whole feed as the refresh's worker does: bytes to text, text to
// items ready to file and show. Each hostile shape is a megabyte, where a
// step that runs back over what it read would take minutes.
#include "hostile_feeds.h"

#include "feed/limits.h"
#include "feed/read/feed_header.h"
#include "feed/read/item_xml.h"
#include "feed/read/present_text.h"
#include "feed/read/feed_items.h"
#include "feed/read/json_feed.h"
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

// Every item of the shape, however many fit in a megabyte, shows the same;
// of a shape whose items are counted, the first.
TEST_P(HostileFeedTest, IsReadToItsBoundAndShowsEveryItem)
{
    const test::HostileFeed& shape = GetParam();
    const Read read = ReadAll(shape.build(1024 * 1024));
    ASSERT_GE(read.segments, 2);
    ASSERT_EQ(read.items.size(), size_t(read.segments - 1));
    if (shape.items > 0) {
        ASSERT_EQ(read.items.size(), size_t(shape.items));
    }
    const QString start = QString::fromUtf8(shape.descriptionStart);
    // A shape of a given count says what its first item holds; the others, what all of theirs do.
    const std::vector<PreparedItem> looked =
        shape.items > 0 ? std::vector<PreparedItem>{read.items.front()} : read.items;
    for (const PreparedItem& item : looked) {
        ASSERT_EQ(item.card.title, QString::fromUtf8(shape.title));
        EXPECT_EQ(item.key, QString::fromUtf8(shape.title));
        EXPECT_EQ(item.card.description.left(start.size()), start) << qPrintable(item.card.description.left(80));
        if (start.isEmpty()) {
            EXPECT_EQ(item.card.description, QString());
        }
        EXPECT_LE(item.card.description.size(), NewsRecord::kDescription);
        // No base around the item, so the link is the feed's neighbour.
        EXPECT_EQ(TrimSpaces(RecordOf(item).ItemLink()), "http://portal.test/novice/clanek.html");
    }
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
    // Salvage: what broke off, or is no JSON, costs what it holds and no more.
    {"CutAfterAnItem", "{" + kV11 + R"(,"items":[{"title":"A"})", {}, {"A||||"}},
    {"CutInsideTheFourthItem", "{" + kV11 + R"(,"items":[{"title":"A"},{"title":"B"},{"title":"C"},{"title":"D","url":"ht)",
     {}, {"A||||", "B||||", "C||||"}},
    {"AnItemThatIsNoJsonIsReadToItsFault",
     "{" + kV11 + R"(,"items":[{"title":"A" "url":"https://j.si/a"},{"title":"B", x, "url":"https://j.si/b"},
        {"title":"C" : "summary":"s"},{"title":"D"}]})",
     {}, {"A||https://j.si/a||", "B||||", "C||||", "D||||"}},
    {"AQuoteLeftUnescapedCutsItsText", "{" + kV11 + R"(,"items":[{"title":"Rekel je "da" in odsel"},{"title":"B"}]})",
     {}, {"Rekel je||||", "B||||"}},
    {"ByteThatIsNotUtf8CostsItsCharacter", "{" + kV11 + ",\"items\":[{\"title\":\"Dru\xE8ga\"},{\"title\":\"\xC4\x8Ditiri\"}]}",
     {}, {"Dru\xEF\xBF\xBDga||||", "\xC4\x8Ditiri||||"}},
    {"EscapesAndSurrogates", "{" + kV11 + R"(,"items":[{"title":"\u010d\u0161 \ud83d\ude00 \ud800 a\/b \"c\" \q\n"}]})",
     {}, {"\xC4\x8D\xC5\xA1 \xF0\x9F\x98\x80 \xEF\xBF\xBD a/b \"c\" q||||"}},
    {"RawControlsInAString", "{" + kV11 + ",\"items\":[{\"title\":\"a\tb\nc\"}]}", {}, {"a b c||||"}},
    {"BracketsInsideSkippedValues",
     "{" + kV11 + R"(,"items":[{"authors":[{"name":"}]\"{"}],"tags":["]"],"_x":{"y":[1,{"z":"}"}]},"title":"A"}]})",
     {}, {"A||||"}},
    {"FieldsOfAnotherKindAreEmpty", "{" + kV11 + R"(,"items":[{"title":["A"],"url":7,"image":{"url":"x"},"summary":"S"}]})",
     {}, {"S||||S"}},
    {"VersionAfterTheItems", R"({"items":[{"title":"A"}],"version":"https://jsonfeed.org/version/1.1"})", {}, {"A||||"}},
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

    // Escaped, a plain text grows eightfold; the text of them all stays bounded.
    QByteArray escaping = "{" + kV11 + ",\"items\":[";
    const QByteArray markup(64 * 1024, '<');
    for (int i = 0; i < 48; ++i)
        escaping += (i ? ",{\"title\":\"" : "{\"title\":\"") + QByteArray::number(i) + "\",\"content_text\":\"" + markup
                    + "\"}";
    const std::optional<QString> escaped = JsonFeedText(escaping + "]}");
    ASSERT_TRUE(escaped.has_value());
    EXPECT_LE(escaped->size(), limits::kMaxJsonFeedTextChars + 8 * markup.size() + 1024);
    EXPECT_GT(SegmentCount(*escaped, "<item>"), 1 + 16) << "as many as fit are kept";
    EXPECT_LT(SegmentCount(*escaped, "<item>"), 1 + 48);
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

namespace vs {
namespace {

struct ReadOnCase {
    const char* name;
    QByteArray entry;  // the inside of one Atom entry, bytes as sent
    const char* card;  // title|date|link|picture|description
};

void PrintTo(const ReadOnCase& c, std::ostream* os) { *os << c.name; }

class ErrorsReadOn : public ::testing::TestWithParam<ReadOnCase> {};

// What a lenient reader reads past costs the item nothing around it: the
// date, link and picture come after the fault in every case.
TEST_P(ErrorsReadOn, TheItemKeepsItsFields)
{
    const QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
                            "<entry>" + GetParam().entry + "<updated>2024-03-05T06:07:08Z</updated>"
                            "<link href=\"https://k.si/1\"/><link rel=\"enclosure\" type=\"image/jpeg\" href=\"https://k.si/p.jpg\"/>"
                            "</entry></feed>";
    EXPECT_EQ(CardsOf(feed), QStringList{QString::fromUtf8(GetParam().card)});
}

#define READ_ON(shown) "|2024-03-05T06:07:08Z|https://k.si/1|https://k.si/p.jpg|" shown

const ReadOnCase kReadOnCases[] = {
    {"ControlCharacterInContent", "<title>T</title><content type=\"html\">a\x0F" "b &lt;b&gt;c&lt;/b&gt;</content>",
     "T" READ_ON("ab c")},
    {"ControlCharacterInTitle", "<title>Na\x01slov</title><summary>S</summary>", "Naslov" READ_ON("S")},
    {"UndeclaredHtmlEntities", "<title>M&uuml;nchen</title><summary>Caf&eacute; &bdquo;x&ldquo;</summary>",
     "München" READ_ON("Café „x“")},
    {"BrokenNumericReferences", "<title>A &#xZZ; B &#; C &#99999999; D</title><summary>S</summary>",
     "A &#xZZ; B &#; C \xEF\xBF\xBD D" READ_ON("S")},
    {"Utf8CharacterCutInHalf", "<title>Poro\xC4\x8Dilo</title><summary>pokraj\xC4</summary>",
     "Poročilo" READ_ON("pokraj\xEF\xBF\xBD")},
    {"StrayAmpersandAndLessThan", "<title>AT&T < Verizon</title><summary>3 < 4 & 5</summary>",
     "AT&T < Verizon" READ_ON("3 < 4 & 5")},
    {"ElementLeftOpen", "<title>T</title><summary type=\"html\"><b>odprt</summary>", "T" READ_ON("odprt")},
    {"EndTagOfNothing", "<title>T</i></title><summary>S</b> s</summary>", "T" READ_ON("S s")},
    {"AttributeTwiceAndUnquoted", "<title x=\"1\" x=\"2\">T</title><summary type=html>S</summary>", "T" READ_ON("S")},
    {"CommentWithDoubleHyphen", "<!-- a -- b --><title>T</title><summary>S</summary>", "T" READ_ON("S")},
    {"CdataEndInText", "<title>T</title><summary>a ]]> b</summary>", "T" READ_ON("a ]]> b")},
    {"CdataNeverEnded", "<title>T</title><summary><![CDATA[odprto</summary>", "T" READ_ON("odprto")},
    {"InstructionInText", "<title>T</title><summary>a <?php echo 1 ?>b</summary>", "T" READ_ON("a b")},
    {"NameThatIsNone", "<title>T</title><3d>x</3d><summary>S</summary>", "T" READ_ON("S")},
    {"TagNeverEnded", "<title>T</title><summary>S</summary><category term=\"x\"", "T" READ_ON("S")},
};

INSTANTIATE_TEST_SUITE_P(Cases, ErrorsReadOn, ::testing::ValuesIn(kReadOnCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vs
