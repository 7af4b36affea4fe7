#pragma once

#include "feed/read/item_xml.h"
#include "feed/read/news_record.h"

#include <QString>
#include <QStringView>
#include <QUrl>

namespace vs {

// Fills every field of `record` from one item segment of the feed (RSS
// 0.9x, 1.0 or 2.0, Atom 0.3 or 1.0, cut at "<item>"), as written. The
// portal's fixed markers come first and keep what they find; only what they
// leave empty is read as XML, and the picture wherever the item puts it.
// Relative addresses resolve against every xml:base around them, which
// the item is read as XML for. The date is kept as written, with the
// Slovene day and month names (kSloveneDateNames); a description longer than
// the record keeps ends at a word of its text (CutAtText).
// Linear in the segment; no field takes more of it than
// limits::kMaxItemChars, far more than a record keeps.
void ParseItem(const QString& segment, NewsRecord& record);
// The same, with relative addresses resolved against `feedBase` (FeedBase).
void ParseItem(QStringView segment, NewsRecord& record, const QUrl& feedBase);
// The same, read against what the feed's header says of its items
// (ReadFeedHeader), giving up as soon as `cancelled` says so (the record is
// then filled from what was read by that time).
void ParseItem(QStringView segment, NewsRecord& record, const FeedContext& context, Cancelled cancelled = nullptr);

}  // namespace vs
