#pragma once

#include "feed/read/item_pictures.h"
#include "feed/read/lenient_xml.h"
#include "feed/read/namespaces.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <limits>

namespace vs {

// The portal's items begin with "<item>", and the whole saver cuts the feed
// there. Items whose start tag carries attributes (RSS 1.0's rdf:about, a
// namespace declaration) or a prefix of any name (<rss:item>, <rdf:item>),
// and Atom entries under any prefix, get an "<item>" written in front of
// their start tag, so they are cut, counted and shown the same way. The
// portal's own text comes back as it is.
// Items after the first maxItems are cut off, with the rest of the text.
// One pass, never back over what was read.
QString MarkItems(const QString& feedText, int maxItems = std::numeric_limits<int>::max());

// What every item of a feed is read against. An item is read on its own,
// out of its feed, so what its ancestors say of it comes from the header.
struct FeedContext {
    // What relative addresses resolve against: the feed's own address with
    // the xml:base of each element still open where the first item starts
    // (the root's, the channel's) resolved in turn.
    QUrl base;
    // The namespace declarations of those same elements.
    Namespaces namespaces;
    PictureFrame frame;
};

// The context of a feed's items from its header, the text before the first
// item, read as leniently as an item (ReadableXml). Linear in the header;
// elements nested past limits::kMaxItemDepth are not looked at. When
// `cancelled` says so midway, what was read by then.
FeedContext ReadFeedHeader(const QString& header, const QUrl& feedAddress, Cancelled cancelled = nullptr);

// ReadFeedHeader's base alone.
QUrl FeedBase(const QString& header, const QUrl& feedAddress);

// A text that may be HTML, with what the addresses in it resolve against.
struct HtmlText {
    QString text;
    QUrl base;
};

// What one item holds beyond the fixed markers of the portal's format, read
// as XML, each element known by its namespace and local name whatever its
// prefix. Texts are as written between the tags (entities, markup and CDATA
// markers included), but for Atom 0.3's base64 content, which is decoded
// and given in CDATA; addresses as written in their attribute (or, for
// media:content and media:thumbnail without one, as their text).
struct ItemElements {
    QString title;        // title, dc:title
    QString date;         // pubDate, dc:date, published, issued, created, updated, modified, dcterms:...
    QString link;         // <link>text</link>, else Atom's alternate (or rel-less) href
    QString description;  // description, content:encoded, summary, content, dc:description, media:description
    QString picture;      // image enclosure, media:content (its group's default, else the widest),
                          // media:thumbnail, itunes:image
    QList<HtmlText> texts;  // every one of those description texts that may be HTML, for the pictures they show
    // What relative addresses resolve against: the feed's base, then the
    // xml:base of the item and of every element around the address, its own
    // included, each resolved against the one before.
    QUrl base;         // inside the item
    QUrl linkBase;     // where the link stands
    QUrl pictureBase;  // where the picture stands
};

// The lowest of the three levels an item is read at (then ParseItem, then
// PrepareItem): one item segment (as cut at "<item>") read as XML against
// what its header says (ReadFeedHeader: the namespace declarations in scope
// and the base where it starts). Never loads a DTD, an external entity or
// anything else, and expands no entity: it reads the text's structure only.
// Reads on where lenient readers do (ReadableXml): a stray "&" or "<", an
// unknown entity, a control character or an element left open changes
// nothing around it. Linear in the segment, of which only the first
// limits::kMaxItemChars are read: a field still open there, or where the
// text ends, holds what came up to that point. When `cancelled` says so
// midway, the result is empty.
ItemElements ItemElementsOf(QStringView segment, const FeedContext& context = {}, Cancelled cancelled = nullptr);

// A text as written without its CDATA markers and with the XML entities
// and character references decoded: what an address written in a feed says.
QString UnescapedXml(const QString& asWritten);

// The url of an <enclosure ...> start tag when it is a picture (by its type,
// else by its file name; audio, video and counters never), as written; else empty.
QString PictureOfEnclosure(QStringView tag);

// The address an ImageUrl field asks to fetch.
QString PictureAddress(const QString& imageUrl);

// `address` as written, resolved against `base` when it is relative (a
// protocol-relative "//host/a.jpg" takes the base's scheme); an absolute
// one, or any without a base, comes back exactly as written.
QString ResolvedAddress(const QString& address, const QUrl& base);

}  // namespace vs
