#pragma once

// Feeds built to make a reader work in proportion to the square of what it
// is sent, or to hold memory by its size: each shape in one item (or, for
// the base addresses, in the header before it), grown to the size asked.
// Tests use them small enough to run in a second and large enough that a
// quadratic step would run for minutes; the benchmark uses the download cap.

#include "feed/limits.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <climits>

namespace vs::test {

struct HostileFeed {
    const char* name;
    // What the card shows of every item: its title and how its
    // description begins (empty: shows nothing).
    const char* title;
    const char* descriptionStart;
    QByteArray (*build)(qsizetype bytes);
    // The size the benchmarks build it at by default: the download cap, or
    // for a shape first seen smaller, the size it was seen at.
    qsizetype seenBytes = 0;
};

// `unit` repeated until the whole is about `bytes` long.
inline QByteArray Repeated(const QByteArray& unit, qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes)
        out += unit;
    return out;
}

// A feed of `items` alike: the root's attributes, the channel's header, each item's inside.
inline QByteArray FeedOf(const QByteArray& rootAttributes, const QByteArray& header, const QByteArray& item, int items)
{
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"" + rootAttributes +
                      "><channel><title>Kanal</title>\n" + header;
    for (int i = 0; i < items; ++i)
        feed += "<item>" + item + "</item>\n";
    return feed + "</channel></rss>\n";
}

inline QByteArray FeedAround(const QByteArray& header, const QByteArray& item) { return FeedOf({}, header, item, 1); }

// The title and a link by the portal's markers, and the rest to be read as XML.
inline QByteArray Item(const QByteArray& body)
{
    return "<title>Prva</title><link>clanek.html</link>" + body;
}

// ` name0="value" name1="value" ...`, until about `bytes` long or `count` of them.
inline QByteArray Attributes(const QByteArray& name, const QByteArray& value, qsizetype bytes, int count = INT_MAX)
{
    QByteArray out;
    out.reserve(std::min<qsizetype>(bytes, qsizetype(count) * 16) + 64);
    for (int i = 0; out.size() < bytes && i < count; ++i)
        out += ' ' + name + QByteArray::number(i) + "=\"" + value + '"';
    return out;
}

inline const QList<HostileFeed>& HostileFeeds()
{
    static const QList<HostileFeed> feeds = {
        {"SelfClosingFields", "Prva", "",
         [](qsizetype n) { return FeedAround({}, Item(Repeated("<pubDate/><description/>", n))); }},
        {"RelativeBasesInTheHeader", "Prva", "Opis",
         [](qsizetype n) {
             return FeedAround(Repeated("<x xml:base=\"a/\"/>", n),
                               Item("<description>Opis</description><pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>"));
         }},
        {"NestedElements", "Prva", "", [](qsizetype n) { return FeedAround({}, Item("<description>" + Repeated("<b>", n))); }},
        {"NestedAnchors", "Prva", "", [](qsizetype n) { return FeedAround({}, Item("<description>" + Repeated("<a>", n))); }},
        {"EscapedNestedTags", "Prva", "x",
         [](qsizetype n) { return FeedAround({}, Item("<description>" + Repeated("&lt;b&gt;x", n) + "</description>")); }},
        {"MillionEntityReferences", "Prva", "&&&",
         [](qsizetype n) { return FeedAround({}, Item("<description>" + Repeated("&amp;", n) + "</description>")); }},
        {"ImageTagsNeverClosed", "Prva", "",
         [](qsizetype n) {
             return FeedAround({}, Item("<description><![CDATA[" + Repeated("<img ", n) + "]]></description>"));
         }},
        {"NestedTagsInCdata", "Prva", "y",
         [](qsizetype n) {
             return FeedAround({}, Item("<description><![CDATA[" + Repeated("<b>y", n) + "]]></description>"));
         }},
        {"AllCdataSections", "Prva", "zz",
         [](qsizetype n) { return FeedAround({}, Item("<content:encoded>" + Repeated("<![CDATA[z]]>", n) + "</content:encoded>")); }},
        {"LongAttributes", "Prva", "",
         [](qsizetype n) {
             const QByteArray tag = "<media:content url=\"" + QByteArray(100000, 'a') + "\" medium=\"image\"/>";
             return FeedAround({}, Item(Repeated(tag, n)));
         }},
        // Each element declares a prefix, and its end takes it away again.
        {"NamespaceDeclarations", "Prva", "Opis",
         [](qsizetype n) {
             return FeedAround({}, Item("<description>Opis</description>" + Repeated("<b xmlns:p=\"http://p.test/\"/>", n)));
         }},
        {"NestedPrefixedElements", "Prva", "",
         [](qsizetype n) { return FeedAround({}, Item(Repeated("<p:b xmlns:p=\"http://p.test/\">", n))); }},
        // Atom 0.3's base64 content, decoded for as much as an item is read.
        {"Base64Content", "Prva", "ABCABC",
         [](qsizetype n) { return FeedAround({}, Item("<content mode=\"base64\">" + Repeated("QUJD", n) + "</content>")); }},
        // Every item is read inside the root's scope.
        {"RootNamespaceDeclarations", "Prva", "Opis",
         [](qsizetype n) {
             return FeedOf(Attributes("xmlns:p", "http://p.test/namespace/number", n - 100 * 1024), {},
                           Item("<description>Opis</description>"), 1000);
         },
         4'500'000},
        {"RootAttributes", "Prva", "Opis",
         [](qsizetype n) { return FeedOf(Attributes("a", "", n - 1024), {}, Item("<description>Opis</description>"), 1); },
         2'300'000},
        // Items each with a tag of 20 000 attributes, as many as fit.
        {"TagsOfManyAttributes", "Prva", "Opis",
         [](qsizetype n) {
             const QByteArray item =
                 Item("<description>Opis</description><category" + Attributes("a", "", n, 20'000) + ">x</category>");
             return FeedOf({}, {}, item, int(std::max<qsizetype>(1, n / (item.size() + 16))));
         },
         14'600'000},
        // As many attributes as a tag is read with, in every tag the items hold.
        {"TagsAtTheAttributeBound", "Prva", "Opis",
         [](qsizetype n) {
             const QByteArray tag = "<category" + Attributes("a", "", 1 << 20, limits::kMaxAttributesPerTag) + "/>";
             const QByteArray item = Item("<description>Opis</description>" + Repeated(tag, 200 * 1024));
             return FeedOf({}, {}, item, int(std::max<qsizetype>(1, n / (item.size() + 16))));
         }},
        {"JsonFeedLongText", "Prva", "xxxx",
         [](qsizetype n) {
             return "{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"Prva\",\"url\":\"clanek.html\","
                    "\"content_text\":\"" + Repeated("x", n) + "\"}]}";
         }},
    };
    return feeds;
}

inline QByteArray HostileFeedBytes(const char* name, qsizetype bytes)
{
    for (const HostileFeed& feed : HostileFeeds())
        if (qstrcmp(feed.name, name) == 0)
            return feed.build(bytes);
    return {};
}

}  // namespace vs::test
