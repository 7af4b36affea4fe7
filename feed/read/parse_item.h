#pragma once

#include "feed/read/feed_reader.h"
#include "feed/read/news_record.h"

#include <QString>
#include <QStringView>
#include <QUrl>

namespace vs {

// Fills every field of `record` from one item segment of the feed (RSS 2.0,
// RSS 1.0 or Atom, cut at "<item>"), as written. The portal's fixed markers
// come first and keep what they find; only what they leave empty is read as
// XML, and the picture wherever the item puts it. The date gets Slovene day
// and month names, an ISO 8601 one the RFC 822 form first. Linear in the
// segment; no field takes more of it than limits::kMaxItemChars, far more
// than a record keeps.
void ParseItem(const QString& segment, NewsRecord& record);
// The same, with relative addresses resolved against `feedBase` (FeedBase).
void ParseItem(QStringView segment, NewsRecord& record, const QUrl& feedBase);
// The same, giving up as soon as `cancelled` says so (the record is then
// filled from what was read by that time).
void ParseItem(QStringView segment, NewsRecord& record, const QUrl& feedBase, Cancelled cancelled);

}  // namespace vs
