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
    // How many items are read of it at a megabyte, the first one as above;
    // 0: as many as the shape's items fit, each one as above.
    int items = 0;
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

inline const QByteArray kJsonFeedStart = "{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":["
                                         "{\"title\":\"Prva\",\"url\":\"clanek.html\",\"summary\":\"Opis\"}";

inline const QByteArray kEscapedItem = ",{\"title\":\"x\",\"content_text\":\"" + QByteArray(2048, '<') + "\"}";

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
         },
         0, 1},
        // A JSON tree holds some 20 bytes for each byte of these.
        {"JsonFeedTinyItems", "Prva", "Opis",
         [](qsizetype n) { return kJsonFeedStart + Repeated(",{\"title\":\"x\"}", n) + "]}"; }, 0, limits::kMaxItems},
        {"JsonFeedZeros", "Prva", "Opis", [](qsizetype n) { return kJsonFeedStart + Repeated(",0", n) + "]}"; }, 0, 1},
        // Plain texts of '<', each written as eight characters in the RSS text.
        {"JsonFeedEscapedText", "Prva", "Opis",
         [](qsizetype n) { return kJsonFeedStart + Repeated(kEscapedItem, n) + "]}"; },
         0, int((1024 * 1024 + kEscapedItem.size() - 1) / kEscapedItem.size()) + 1},
        // Not UTF-8: a byte of Latin-1 in the second item's title.
        {"JsonFeedOneBadByte", "Prva", "Opis",
         [](qsizetype n) { return kJsonFeedStart + ",{\"title\":\"Dru\xE8ga\"}" + Repeated(",{\"title\":\"x\"}", n) + "]}"; },
         0, limits::kMaxItems},
    };
    return feeds;
}

// Site pages built to cost the finder in proportion to the square of their
// size, or to hold it: the feed's own link first, then the shape grown to the
// size asked, unless the shape is the link itself.
struct HostilePage {
    const char* name;
    bool feedFound;  // whether the feed of kPageFeedLink is among what the page announces
    QByteArray (*build)(qsizetype bytes);
};

inline const QByteArray kPageFeedLink = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\">";

inline QByteArray PageAround(const QByteArray& head, const QByteArray& body = {})
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Stran</title>" + head + "</head><body>" + body
           + "</body></html>\n";
}

// " a0 a1 a2 ...": attributes of different names, about `bytes` of them.
inline QByteArray ManyAttributes(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 16);
    for (int i = 0; out.size() < bytes; ++i)
        out += " a" + QByteArray::number(i) + "=\"\"";
    return out;
}

inline const QList<HostilePage>& HostilePages()
{
    static const QList<HostilePage> pages = {
        // One tag of hundreds of thousands: libxml2 compares each with all before it.
        {"TagOfManyAttributes", true,
         [](qsizetype n) { return PageAround(kPageFeedLink + "<link rel=\"stylesheet\"" + ManyAttributes(n) + ">"); }},
        // ... and Qt's XML reader, which reads every answer as a feed first.
        {"RootOfManyAttributes", true,
         [](qsizetype n) {
             return "<!DOCTYPE html>\n<html" + ManyAttributes(n) + "><head>" + kPageFeedLink + "</head></html>";
         }},
        {"FeedLinkOfManyAttributes", false,
         [](qsizetype n) { return PageAround(kPageFeedLink.chopped(1) + ManyAttributes(n) + ">"); }},
        {"TheSameLinkAgainAndAgain", true, [](qsizetype n) { return PageAround(Repeated(kPageFeedLink, n)); }},
        {"LinksToEverywhere", true,
         [](qsizetype n) {
             QByteArray links;
             for (int i = 0; links.size() < n; ++i)
                 links += "<link rel=alternate type=application/rss+xml href=/" + QByteArray::number(i) + ">";
             return PageAround(kPageFeedLink, links);
         }},
        {"NestedElements", true, [](qsizetype n) { return PageAround(kPageFeedLink, Repeated("<div><a>", n)); }},
        {"TagsNeverClosed", true, [](qsizetype n) { return PageAround(kPageFeedLink, Repeated("<a b=\"<a b='", n)); }},
        {"CommentsNeverClosed", true, [](qsizetype n) { return PageAround(kPageFeedLink, Repeated("<!-- <!", n)); }},
        {"ScriptNeverClosed", true,
         [](qsizetype n) { return PageAround(kPageFeedLink + "<script>" + Repeated("</scrip <link>", n)); }},
        {"ManyBases", true, [](qsizetype n) { return PageAround(kPageFeedLink + Repeated("<base href=\"/x/\">", n)); }},
        {"CharacterReferences", true,
         [](qsizetype n) { return PageAround(kPageFeedLink + "<link href=\"" + Repeated("&amp;&#x41;&", n) + "\">"); }},
    };
    return pages;
}

inline QByteArray HostilePageBytes(const char* name, qsizetype bytes)
{
    for (const HostilePage& page : HostilePages())
        if (qstrcmp(page.name, name) == 0)
            return page.build(bytes);
    return {};
}

inline QByteArray HostileFeedBytes(const char* name, qsizetype bytes)
{
    for (const HostileFeed& feed : HostileFeeds())
        if (qstrcmp(feed.name, name) == 0)
            return feed.build(bytes);
    return {};
}

}  // namespace vs::test
