#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

namespace vs {

// Whether an answer is a web page rather than a feed or a file: by its
// Content-Type (text/html, application/xhtml+xml), else by how its text
// begins (<!DOCTYPE html or <html, after a byte-order mark, white space,
// an XML declaration and comments).
bool IsHtmlPage(const QByteArray& bytes, const QByteArray& contentType);

// The feeds a page announces in its head, as <link rel="alternate" (one of
// rel's words, in any case) type="application/rss+xml", "application/atom+xml",
// "application/feed+json" or "application/json" href="...">; each href
// resolved against the head's first <base href>, itself resolved against the
// page's address. In page order, except that plain JSON comes last: a site's
// programming interface announces itself with that type too. Only http(s),
// each once, at most limits::kMaxAnnouncedFeeds. Read with libxml2's HTML
// parser, recovering, off the network, and only up to where the body begins.
QList<QUrl> AnnouncedFeeds(const QByteArray& page, const QByteArray& contentType, const QUrl& pageAddress);

}  // namespace vs
