/*
 * Turns a downloaded feed into items. FeedTextOf decodes the bytes and marks the items;
 * ReadFeedItems cuts that text at each "<item>" mark and hands the parsed items over one by one,
 * asking between them whether to stop.
 */
#include "feed/read/read_feed.h"

#include "feed/limits.h"
#include "feed/read/feed_decode.h"
#include "feed/read/parse_item.h"
#include "feed/read/present_text.h"
#include "feed/read/text_scan.h"
#include "platform/spaces.h"

namespace vs {

QString FeedTextOf(const QByteArray& bytes, const QByteArray& contentType)
{
    QString text = DecodeFeed(bytes, contentType);
    // The portal writes &nbsp;, which XML does not know, for a plain space.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return MarkItems(text, limits::kMaxItems);
}

ReadItem ReadFeedItem(QStringView segment, const QUrl& feedBase, Cancelled cancelled)
{
    NewsRecord record;
    ParseItem(segment, record, feedBase, cancelled);
    return {PackRecord(record), TrimSpaces(record.Title()), PictureAddress(record.ImageUrl()), CardTextOf(record)};
}

void ReadFeedItems(const QString& feedText, const QUrl& feedAddress, const std::function<void(int)>& begin,
                   const std::function<void(ReadItem&&)>& item, Cancelled cancelled)
{
    const Segments segments(feedText, QStringLiteral("<item>"));
    const int total = segments.count();
    begin(total);
    // Segment 1 is what stands before the first item, so a feed of one item counts 2 and begin
    // receives 2. The base address is looked for in segment 1, items start at segment 2.
    if (total < 2)
        return;
    const QUrl base = FeedBase(segments.at(1), feedAddress);
    for (int i = 2; i <= total; ++i) {
        if (cancelled && cancelled())
            return;
        item(ReadFeedItem(segments.view(i), base, cancelled));
    }
}

}  // namespace vs
