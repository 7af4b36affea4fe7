#pragma once

#include "feed/read/item_xml.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace vs {

// Whether an answer is a web page rather than a feed or a file: by its
// Content-Type (text/html, application/xhtml+xml), else by how its text
// begins (<!DOCTYPE html or <html, after a byte-order mark, white space,
// an XML declaration and comments).
bool IsHtmlPage(const QByteArray& bytes, const QByteArray& contentType);

// The feeds a page announces, as feed readers find them: every <link>
// anywhere in the page whose rel has the word "alternate" (in any case) and
// whose type is one of application/rss+xml, application/atom+xml,
// application/feed+json, application/json, application/rss,
// application/atom, application/rdf+xml, application/xml or text/xml (its
// parameters aside), in page order. Each href is resolved against the page's
// first <base href>, itself resolved against the page's address. Only
// http(s), each once, at most limits::kMaxAnnouncedFeeds. The page is read
// as HTML's tokenizer reads it (PageTags in the source), in one pass and
// without a tree, off the network; a tag of more than
// limits::kMaxTagAttributes attributes is passed over. Nothing once
// `cancelled` says so, which it is asked every 64 K characters.
QList<QUrl> AnnouncedFeeds(const QByteArray& page, const QByteArray& contentType, const QUrl& pageAddress,
                           Cancelled cancelled = nullptr);

}  // namespace vs
