#pragma once

#include "feed/limits.h"
#include "feed/read/item_xml.h"
#include "feed/read/news_record.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <vector>

namespace vs {

// The feed's bytes as the text the saver keeps, compares and cuts: a JSON
// Feed as its RSS 2.0 text (JsonFeedText); else decoded by what the feed
// says of itself (DecodeFeed), the portal's "&nbsp;" a space, every item
// marked "<item>" (MarkItems) and nothing after the limits::kMaxItems-th
// item. An item with neither title nor description to show is left out,
// mark and all, so what the slideshow counts at "<item>" is what is stored.
// Linear in the bytes. When `cancelled` says so, the items not yet looked
// at are kept as they are: the text is not wanted any more. `feedAddress`
// tells the portal's feeds from others where the encoding is undeclared
// (DecodeFeed); none given reads as the portal's. Of several feeds read at
// once, each keeps at most its share, `maxItems`.
QString FeedTextOf(const QByteArray& bytes, const QByteArray& contentType = {}, Cancelled cancelled = nullptr,
                   const QUrl& feedAddress = {}, int maxItems = limits::kMaxItems);

// One item read, as the window files it.
struct PreparedItem {
    QString packed;          // PackRecord of its record
    QString key;             // its trimmed title: where its picture is filed
    QString pictureAddress;  // what to fetch for its picture; empty for none
    CardText card;
};

// One item, three levels up: its XML elements (ItemElementsOf), its record
// (ParseItem), and here the record packed, keyed and made ready to file and
// to show; an item without a title to show gets the first words of its
// description (TitleFromDescription). A pure function of its input: any
// thread may run it. Its cost is linear in the segment and bounded
// (limits::kMaxItemChars).
PreparedItem PrepareItem(QStringView segment, const FeedContext& context, Cancelled cancelled = nullptr);

// Reads a whole feed text (FeedTextOf) in feed order: `begin` gets its
// segment count (SegmentCount at "<item>": the items plus the header), then
// `item` each item, read against its header (ReadFeedHeader, from the
// feed's own address) and the card's picture frame, its card naming the
// host of that address as its site. Stops between items,
// and inside a long one, as soon as `cancelled` says so.
void ReadFeedItems(const QString& feedText, const QUrl& feedAddress, const std::function<void(int segments)>& begin,
                   const std::function<void(PreparedItem&& item)>& item, Cancelled cancelled = nullptr,
                   const PictureFrame& frame = {});

// What a refresh reads of a feed: its bytes, or the text it already holds.
struct FeedToRead {
    QByteArray bytes;
    QByteArray contentType;
    QString text;             // used instead of the bytes when not null
    QString lastText;         // the text last taken in
    bool compareWithLast = true;
    QUrl address;             // the feed's own, what its relative addresses resolve against
    PictureFrame frame;
    int maxItems = limits::kMaxItems;  // its share of what the saver holds
};

// A worker's job: the text (FeedTextOf, unless it is given) and, unless it
// is the last one taken in, its items (ReadFeedItems). `begin` gets the
// text and its segment count; `items` gets the items in feed order, the
// first one alone at once, so the first card need not wait for the rest,
// then what was read at most every kItemBatchMs. Gives whether the text was
// new. Stops as soon as `cancelled` says so.
inline constexpr qint64 kItemBatchMs = 10;
bool ReadFeed(FeedToRead in, const std::function<void(const QString& text, int segments)>& begin,
              const std::function<void(std::vector<PreparedItem>&& items)>& items, Cancelled cancelled = nullptr);

}  // namespace vs
