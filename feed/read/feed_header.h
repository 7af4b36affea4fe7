#pragma once

// A feed's header, the text before its first item, read for what each item
// is read against: the base of relative addresses and the namespaces in
// scope where the items start; and what one start tag adds to those, which
// the item reader asks of every element.

#include "feed/limits.h"
#include "feed/read/item_pictures.h"
#include "feed/read/lenient_xml.h"
#include "feed/read/namespaces.h"
#include "feed/read/start_tag.h"

#include <QString>
#include <QStringView>
#include <QUrl>

namespace vs {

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

// The xml:base of a start tag resolved against the base around it.
QUrl XmlBaseOf(QStringView tag, const QUrl& around);

// Calls declare(prefix, namespace name) for the first declarations of a tag.
template <typename Declare>
void ForEachDeclarationOf(QStringView tag, Declare declare)
{
    if (!tag.contains(u"xmlns"))
        return;
    int count = 0;
    ForEachNamespaceDeclaration(tag, [&](QStringView prefix, QStringView uri) {
        if (++count <= limits::kMaxDeclarationsPerElement)
            declare(prefix, uri);
    });
}

}  // namespace vs
