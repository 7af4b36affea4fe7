#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace vs {

// What a feed address as a user gives it stands for: the address to fetch,
// and the one to try next should that find no server at all.
struct AddressForms {
    QString first;
    QString fallback;  // empty: none
    bool isEmpty() const { return first.isEmpty(); }
};

// Trimmed of white space; "feed://host/x" and a bare "host/x" (or
// "host:port/x") are tried over https, then over http when https finds no
// server (refused, TLS failure, no answer); "feed:https://..." and
// "feed:http://..." are the address they wrap. Empty when what is left is no
// http(s) address with a host: "ftp://...", "javascript:...", "mailto:...".
AddressForms FeedAddressForms(const QString& typed);

// Where sites usually keep their feed, in the order they are tried: "feed/"
// below the page's own folder when the page is not at the root (a blog in a
// folder of a larger site), then /feed, /rss, /rss.xml, /atom.xml and
// /index.xml at the site's root.
QList<QUrl> CommonFeedPlaces(const QUrl& page);

}  // namespace vs
