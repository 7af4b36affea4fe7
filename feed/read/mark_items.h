#pragma once

// The marks the saver cuts a feed at: an "<item>" in front of every item or
// entry the portal's format would not cut at.

#include <QString>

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

}  // namespace vs
