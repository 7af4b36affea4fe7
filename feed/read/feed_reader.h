#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <limits>

namespace vs {

// Asked now and then during long work: true when its result is no longer
// wanted. Must be cheap and callable from any thread.
using Cancelled = bool (*)() noexcept;

// The portal's items begin with "<item>", and the whole saver cuts the feed
// there. Items whose start tag carries attributes (RSS 1.0's rdf:about, a
// namespace declaration) and Atom entries get an "<item>" written in front
// of their start tag, so they are cut, counted and shown the same way. The
// portal's own text comes back as it is.
// Items after the first maxItems are cut off, with the rest of the text.
// One pass, never back over what was read.
QString MarkItems(const QString& feedText, int maxItems = std::numeric_limits<int>::max());

// What relative addresses of the feed resolve against: the xml:base of the
// feed's root, then of its channel (in the text before the first item),
// resolved against the feed's own address.
QUrl FeedBase(const QString& header, const QUrl& feedAddress);

// What one item holds beyond the fixed markers of the portal's format, read
// as XML. Texts are as written between the tags (entities, markup and CDATA
// markers included); addresses as written in their attribute.
struct ItemElements {
    QString title;
    QString date;         // pubDate, dc:date, published, updated: the first found in that order
    QString link;         // <link>text</link>, else Atom's alternate (or rel-less) href
    QString description;  // content:encoded, summary, content, dc:description: the first found
    QString picture;      // image enclosure, media:content, media:thumbnail, itunes:image
    QStringList texts;    // every one of those description elements, for the pictures they show
    QString base;         // the item's own xml:base
};

// Reads one item segment (as cut at "<item>"). Never loads a DTD, an
// external entity or anything else, and expands no entity: it reads the
// text's structure only. A stray "&" or an unknown entity changes nothing;
// an element broken off gives what was read before it. Linear in the
// segment, of which only the first limits::kMaxItemChars are read: a field
// still open there, or where elements nest past limits::kMaxItemDepth,
// holds what came up to that point. When `cancelled` says so midway, the
// result is empty.
ItemElements ReadItemElements(QStringView segment, Cancelled cancelled = nullptr);

// The first picture of an HTML text that is no 1x1 tracking pixel, as
// written in its src; empty when there is none.
QString FirstPictureInHtml(const QString& html);

// An ISO 8601 date (2008-10-14T10:00:00+02:00) in the RFC 822 form
// ("Tue, 14 Oct 2008 10:00:00 +0200"); any other text as it is.
QString Rfc822FromIso8601(const QString& date);

// A text as written without its CDATA markers and with the XML entities
// and character references decoded: what an address written in a feed says.
QString UnescapedXml(const QString& asWritten);

// The url of an <enclosure ...> start tag when it is a picture (by its type,
// else by its file name; audio and video never), as written; else empty.
QString PictureOfEnclosure(QStringView tag);

// The address an ImageUrl field asks to fetch.
QString PictureAddress(const QString& imageUrl);

// `address` as written, resolved against `base` when it is relative; an
// absolute one, or any without a base, comes back exactly as written.
QString ResolvedAddress(const QString& address, const QUrl& base);

}  // namespace vs
