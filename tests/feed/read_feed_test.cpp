// Reading a whole feed as the refresh's worker does: bytes to text, text to
// items ready to file and show. Each hostile shape is a megabyte, where a
// step that runs back over what it read would take minutes.
#include "hostile_feeds.h"

#include "feed/limits.h"
#include "feed/read/feed_reader.h"
#include "feed/read/read_feed.h"
#include "feed/read/text_scan.h"

#include <atomic>
#include <gtest/gtest.h>
#include <vector>

namespace vs {
namespace {

const QUrl kAddress("http://portal.test/novice/feed.xml");

struct Read {
    int segments = -1;
    std::vector<ReadItem> items;
};

Read ReadAll(const QByteArray& bytes, Cancelled cancelled = nullptr)
{
    Read read;
    ReadFeedItems(
        FeedTextOf(bytes), kAddress, [&read](int n) { read.segments = n; },
        [&read](ReadItem&& item) { read.items.push_back(std::move(item)); }, cancelled);
    return read;
}

NewsRecord RecordOf(const ReadItem& item)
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
    const ReadItem& item = read.items.front();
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
    const ItemElements elements = ReadItemElements(segments.at(2), {}, &CancelAfterFirstItems);
    EXPECT_TRUE(elements.title.isEmpty());
}

}  // namespace
}  // namespace vs
