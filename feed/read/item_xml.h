#pragma once

// One item read as XML: what it holds beyond the fixed markers of the
// portal's format, each element known by its namespace, and the picture an
// enclosure tag offers.

#include "feed/read/feed_header.h"
#include "feed/read/lenient_xml.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace vs {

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

// The url of an <enclosure ...> start tag when it is a picture (by its type,
// else by its file name; audio, video and counters never), as written; else empty.
QString PictureOfEnclosure(QStringView tag);

}  // namespace vs
