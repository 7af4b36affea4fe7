#include "feed/read/feed_items.h"

#include "feed/limits.h"
#include "feed/read/feed_decode.h"
#include "feed/read/feed_header.h"
#include "feed/read/feed_overview.h"
#include "feed/read/json_feed.h"
#include "feed/read/mark_items.h"
#include "feed/read/parse_item.h"
#include "feed/read/present_text.h"
#include "feed/read/text_scan.h"
#include "feed/read/xml_text.h"
#include "platform/spaces.h"

#include <QElapsedTimer>

#include <optional>
#include <utility>

namespace vs {

namespace {

const QString kItemMark = QStringLiteral("<item>");

// A letter or digit outside the tags of a text as written: what nearly every
// title has, found without reading the item. CDATA content counts as text;
// an entity before any letter may be escaped markup, which only a read
// can tell from text.
bool showsLetters(QStringView text)
{
    bool inTag = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inTag) {
            inTag = c != u'>';
        } else if (c == u'<') {
            if (text.sliced(i).startsWith(u"<![CDATA["))
                i += 8;
            else
                inTag = true;
        } else if (c == u'&') {
            return false;
        } else if (c.isLetterOrNumber()) {
            return true;
        }
    }
    return false;
}

QStringView markedField(QStringView segment, QStringView open, QStringView close)
{
    const qsizetype from = segment.indexOf(open);
    if (from < 0)
        return {};
    const qsizetype to = segment.indexOf(close, from + open.size());
    return to < 0 ? QStringView() : segment.sliced(from + open.size(), to - from - open.size());
}

// The text of the first unprefixed title element, attributes and all
// (Atom's <title type="html">), up to the next end tag.
QStringView firstTitle(QStringView segment)
{
    for (qsizetype at = segment.indexOf(u"<title"); at >= 0; at = segment.indexOf(u"<title", at + 1)) {
        const qsizetype after = at + 6;
        if (after >= segment.size())
            return {};
        const QChar next = segment[after];
        if (next != u'>' && next != u' ' && next != u'\t' && next != u'\n' && next != u'\r')
            continue;
        const qsizetype tagEnd = segment.indexOf(u'>', at);
        if (tagEnd < 0 || segment[tagEnd - 1] == u'/')
            return {};
        const qsizetype end = segment.indexOf(u"</", tagEnd);
        return segment.sliced(tagEnd + 1, (end < 0 ? segment.size() : end) - tagEnd - 1);
    }
    return {};
}

// What nearly every item shows, found without reading it.
bool showsTextByItsMarkers(QStringView segment)
{
    return showsLetters(firstTitle(segment)) || showsLetters(markedField(segment, u"<description>", u"</description>"));
}

// Whether the card would have a title or a description to show. The
// portal's markers answer for nearly every item; the rest are read.
bool hasText(QStringView segment, const FeedContext& context, Cancelled cancelled)
{
    NewsRecord record;
    ParseItem(segment, record, context, cancelled);
    return !PresentText(TrimSpaces(record.Title())).isEmpty() || !PresentText(TrimSpaces(record.Description())).isEmpty();
}

// The marked text without the items that would show nothing; the same text,
// shared, when every item shows something.
QString withoutEmptyItems(const QString& marked, Cancelled cancelled)
{
    const Segments segments(marked, kItemMark);
    std::optional<FeedContext> context;  // read from the header when an item first needs it
    QString kept;
    bool dropped = false;
    for (int i = 2; i <= segments.count(); ++i) {
        const QStringView segment = segments.view(i);
        bool shows = showsTextByItsMarkers(segment) || (cancelled && cancelled());
        if (!shows) {
            if (!context)
                context = ReadFeedHeader(segments.at(1), QUrl(), cancelled);
            shows = hasText(segment, *context, cancelled);
        }
        if (shows) {
            if (dropped) {
                kept += u'<';
                kept += segment;
            }
            continue;
        }
        if (!dropped) {
            // What came before this item's mark, every item before it kept.
            kept = marked.left(segment.data() - segments.view(1).data() - 1);
            dropped = true;
        }
    }
    return dropped ? kept : marked;
}

}  // namespace

QString FeedTextOf(const QByteArray& bytes, const QByteArray& contentType, Cancelled cancelled, const QUrl& feedAddress,
                   int maxItems)
{
    if (const std::optional<QString> json = JsonFeedText(bytes, contentType, cancelled))
        return withoutEmptyItems(maxItems < limits::kMaxItems ? MarkItems(*json, maxItems) : *json, cancelled);
    QString text = DecodeFeed(bytes, contentType, feedAddress);
    // The portal writes &nbsp;, which XML does not know, for a plain space.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return withoutEmptyItems(MarkItems(text, qMin(maxItems, limits::kMaxItems)), cancelled);
}

PreparedItem PrepareItem(QStringView segment, const FeedContext& context, Cancelled cancelled)
{
    NewsRecord record;
    ParseItem(segment, record, context, cancelled);
    CardText card = CardTextOf(record);
    if (card.title.isEmpty() && !card.description.isEmpty()) {
        card.title = TitleFromDescription(card.description);
        record.setTitle(PlainTextAsWritten(card.title));
    }
    return {PackRecord(record), TrimSpaces(record.Title()), PictureAddress(record.ImageUrl()), card};
}

void ReadFeedItems(const QString& feedText, const QUrl& feedAddress, const std::function<void(int)>& begin,
                   const std::function<void(PreparedItem&&)>& item, Cancelled cancelled, const PictureFrame& frame)
{
    const Segments segments(feedText, kItemMark);
    const int total = segments.count();
    begin(total);
    if (total < 2)
        return;
    FeedContext context = ReadFeedHeader(segments.at(1), feedAddress, cancelled);
    context.frame = frame;
    const QString site = feedAddress.host();
    const QString source = HeaderOverview(segments.at(1)).title;
    for (int i = 2; i <= total; ++i) {
        if (cancelled && cancelled())
            return;
        PreparedItem prepared = PrepareItem(segments.view(i), context, cancelled);
        prepared.card.site = site;
        prepared.card.source = source;
        item(std::move(prepared));
    }
}

bool ReadFeed(FeedToRead in, const std::function<void(const QString&, int)>& begin,
              const std::function<void(std::vector<PreparedItem>&&)>& items, Cancelled cancelled)
{
    const bool given = !in.text.isNull();
    const QString text = given ? in.text : FeedTextOf(in.bytes, in.contentType, cancelled, in.address, in.maxItems);
    in.bytes = QByteArray();  // the text holds it all now
    if ((cancelled && cancelled()) || (!given && in.compareWithLast && text == in.lastText))
        return false;
    std::vector<PreparedItem> batch;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    bool first = true;
    ReadFeedItems(
        text, in.address, [&](int segments) { begin(text, segments); },
        [&](PreparedItem&& item) {
            batch.push_back(std::move(item));
            if (first || sinceBatch.elapsed() >= kItemBatchMs) {
                first = false;
                items(std::exchange(batch, {}));
                sinceBatch.restart();
            }
        },
        cancelled, in.frame);
    if (!batch.empty() && !(cancelled && cancelled()))
        items(std::move(batch));
    return true;
}

}  // namespace vs
