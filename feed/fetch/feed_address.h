#pragma once

#include "settings/address_forms.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace vs {

// FeedAddressForms, the forms a user writes an address in, comes with the
// store, which keeps addresses in them.

// Where sites usually keep their feed, in the order they are tried: "feed/"
// below the page's own folder when the page is not at the root (a blog in a
// folder of a larger site), then /feed, /rss, /rss.xml, /atom.xml and
// /index.xml at the site's root.
QList<QUrl> CommonFeedPlaces(const QUrl& page);

}  // namespace vs
