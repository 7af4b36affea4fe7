#pragma once

#include "feed/read/item_xml.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vs {

// A JSON Feed 1.0 or 1.1 (served as application/feed+json, or a JSON
// object whose version starts with https://jsonfeed.org/version/1, with
// items) as the RSS 2.0 text the rest of the saver reads unchanged:
//
//   <rss version="2.0"><channel><title>feed's title</title>
//   <item><title>..</title><link>url</link><pubDate>date_published</pubDate>
//   <enclosure url="image or banner_image" type="image/*"/><description>..</description></item>
//   ...</channel></rss>
//
// The description is content_html as escaped HTML, else content_text or
// summary; a plain text (a title, content_text, summary) is written so the
// card shows it as it is (PlainTextAsWritten). An item with neither picture
// field gets the first picture of its content_html, as any RSS item does.
//
// Read in one pass, as the web's lenient readers read it: no tree is built,
// only the fields an item shows are kept, so memory is that of the text.
// What breaks off stands as far as it was read: a feed cut short gives its
// whole items, an item that is not JSON gives the members read before the
// fault and the reading goes on after it, bytes that are not UTF-8 become
// U+FFFD. Bounded as the XML reader is: the first limits::kMaxItems items,
// no more than limits::kMaxJsonFeedTextChars of text in all, each text cut
// at limits::kMaxItemChars (a title, an address or a date at
// limits::kMaxJsonShortChars). Stops between items when `cancelled` says
// so. Nothing when the bytes are no JSON Feed.
std::optional<QString> JsonFeedText(const QByteArray& bytes, const QByteArray& contentType = {},
                                    Cancelled cancelled = nullptr);

}  // namespace vs
