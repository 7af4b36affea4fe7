#pragma once

#include "feed/read/item_xml.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace vs {

// What a feed holds, as the settings dialog tells the user before keeping it.
struct FeedOverview {
    bool isFeed = false;  // its root is RSS's rss, RSS 1.0's RDF or Atom's feed
    QString title;        // the channel's or the feed's own title, as a card shows text
    int items = 0;        // as the saver counts them: segments at "<item>" after the header
};

// Reads the text the saver would keep (FeedTextOf), so a feed counts here
// exactly as it shows. The root is told by its namespace and local name
// (RDF in the RDF namespace, feed in Atom's, rss unprefixed); only the header
// before the first item is read for the title. Linear in the bytes; what it
// gives once `cancelled` says so is not to be trusted.
// `feedAddress` tells the portal's feeds from others where the encoding is
// undeclared, as FeedTextOf does.
FeedOverview OverviewOf(const QByteArray& bytes, const QByteArray& contentType = {}, Cancelled cancelled = nullptr,
                        const QUrl& feedAddress = {});

// What the header of a feed's text (before its first item) says of it: the
// root and the title; the items are not counted. Linear in the header.
FeedOverview HeaderOverview(const QString& header);

}  // namespace vs
