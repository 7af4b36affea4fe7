#pragma once

// Feeds built to make a reader work in proportion to the square of what it
// is sent, or to hold memory by its size: each shape in one item (or, for
// the base addresses, in the header before it), grown to the size asked.
// Tests use them small enough to run in a second and large enough that a
// quadratic step would run for minutes; the benchmark uses the download cap.

#include <QByteArray>
#include <QList>

namespace vs::test {

struct HostileFeed {
    const char* name;
    // What the card shows of the first item: its title and how its
    // description begins (empty: shows nothing).
    const char* title;
    const char* descriptionStart;
    QByteArray (*build)(qsizetype bytes);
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

inline QByteArray FeedAround(const QByteArray& header, const QByteArray& item)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Kanal</title>\n" +
           header + "<item>" + item + "</item>\n</channel></rss>\n";
}

// The title and a link by the portal's markers, and the rest to be read as XML.
inline QByteArray Item(const QByteArray& body)
{
    return "<title>Prva</title><link>clanek.html</link>" + body;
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
