/*
 * Checks the helpers that cut a feed's text into pieces. TextBetween returns what stands between
 * two markers, or an empty text when there is no such stretch. SegmentCount and SegmentAt split a
 * text at a delimiter and number the pieces from 1; Segments holds one text and delimiter and must
 * answer the same. Each piece after the first keeps the delimiter without its first character, so
 * a split at <item> yields pieces starting with item>.
 */
#include "feed/read/text_scan.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

struct BetweenCase {
    const char* name;
    QString text, open, close, expected;
};

// The closing marker is searched from one place after the opening marker's start, not after its
// end. That lets one quote character serve as both markers, but a match inside the opening marker
// must give an empty result.
TEST(TextBetween, Table)
{
    const BetweenCase cases[] = {
        {"first of two titles", "<title>A</title><title>B</title>", "<title>", "</title>", "A"},
        {"no opening marker", "<x>A</title>", "<title>", "</title>", ""},
        {"no closing marker after it", "</title><title>A", "<title>", "</title>", ""},
        {"empty element", "<title></title>", "<title>", "</title>", ""},
        {"quote as both markers", "a=\"xy\" b=\"z\"", "\"", "\"", "xy"},
        {"a single quote only", "a=\"xy", "\"", "\"", ""},
        {"capital letter in tag", "<Title>A</Title>", "<title>", "</title>", ""},
        {"close searched from open start + 1", "[[x]", "[", "]", "[x"},
        // "ab" closes at position 2 inside "<ab": the length would be negative.
        {"close inside open", "<ab>", "<ab", "b", ""},
        {"close right at open start + 1", "xy", "xy", "y", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextBetween(c.text, c.open, c.close), c.expected) << c.name;
}

TEST(SegmentCount, Table)
{
    const QString d = "<item>";
    EXPECT_EQ(SegmentCount("", d), 0);
    EXPECT_EQ(SegmentCount("   ", d), 0);
    EXPECT_EQ(SegmentCount("\t", d), 1) << "only spaces make a text blank";
    EXPECT_EQ(SegmentCount("A", d), 1);
    EXPECT_EQ(SegmentCount("A<item>B<item>C", d), 3);
    // A delimiter at the very end opens no further segment.
    EXPECT_EQ(SegmentCount("A<item>B<item>", d), 2);
    // "aa" stands at 0, 1 and 2; the last one ends the text, so three occurrences give three
    // segments, not four.
    EXPECT_EQ(SegmentCount("aaaa", "aa"), 3) << "overlapping occurrences count";
}

TEST(SegmentAt, Table)
{
    const QString t = "A<item>B<item>C", d = "<item>";
    EXPECT_EQ(SegmentAt(t, d, 1), "A");
    EXPECT_EQ(SegmentAt(t, d, 2), "item>B");
    EXPECT_EQ(SegmentAt(t, d, 3), "item>C");
    // The index is a double, so a fraction is possible; like a number out of range, it gives a
    // null string.
    for (double n : {0.0, 4.0, -1.0, 1.5})
        EXPECT_TRUE(SegmentAt(t, d, n).isNull()) << n;
    EXPECT_EQ(SegmentAt("A<item>B<item>", d, 2), "item>B");
    EXPECT_TRUE(SegmentAt("A<item>B<item>", d, 3).isEmpty());
    EXPECT_EQ(SegmentAt("   ", d, 1), "   ") << "no blank test in SegmentAt";
    EXPECT_EQ(SegmentAt("", d, 1), "");
}

// Segments must agree with the plain routines on every n, including the odd texts.
TEST(Segments, AgreesWithPlainRoutines)
{
    const QList<QPair<QString, QString>> texts = {
        {"", "<item>"},
        {"   ", "<item>"},
        {"A", "<item>"},
        {"A<item>B<item>C", "<item>"},
        {"A<item>B<item>", "<item>"},
        {"<item><item>", "<item>"},
        {"aaaa", "aa"},
        {"a", "aa"},
        {"ba", "aaa"},
        {"x<item>y<item", "<item>"},
    };
    for (const auto& [text, delim] : texts) {
        const Segments s(text, delim);
        EXPECT_EQ(s.count(), SegmentCount(text, delim)) << text.toStdString();
        // The indexes go below, between and past the segments. QString's == treats null and empty
        // as equal, so this compares content only.
        for (double n : {-1.0, 0.0, 0.5, 1.0, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0})
            EXPECT_EQ(s.at(n), SegmentAt(text, delim, n)) << text.toStdString() << " n=" << n;
    }
}

TEST(Segments, LargeFeedMatches)
{
    QString feed = "<rss><channel>";
    for (int i = 0; i < 300; ++i)
        feed += QString("<item><title>%1</title></item>\n").arg(i);
    feed += "</channel></rss>";
    const Segments s(feed, "<item>");
    // The text before the first item is segment 1, so 300 items give 301.
    ASSERT_EQ(s.count(), 301);
    for (int n = 1; n <= s.count() + 1; ++n)
        ASSERT_EQ(s.at(n), SegmentAt(feed, "<item>", n)) << n;
}

}  // namespace
}  // namespace vs
