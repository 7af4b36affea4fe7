#include "feed/read/parse_item.h"

#include "feed/limits.h"
#include "feed/read/feed_date.h"
#include "feed/read/item_xml.h"
#include "feed/read/item_pictures.h"
#include "feed/read/cut_at_text.h"
#include "feed/read/xml_text.h"

#include <algorithm>
#include <utility>

namespace vs {

namespace {

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// TextBetween's rule on views, so nothing of a long item is copied.
QStringView between(QStringView text, QStringView open, QStringView close)
{
    const qsizetype p1 = text.indexOf(open);
    if (p1 < 0)
        return {};
    const qsizetype p2 = text.indexOf(close, p1 + 1);
    const qsizetype from = p1 + open.size();
    return p2 < 0 || p2 <= from ? QStringView() : text.sliced(from, p2 - from);
}

// Far more than any field of the record keeps, and as much of a text as is
// looked through for its picture.
QString bounded(QStringView text) { return text.first(std::min(text.size(), limits::kMaxItemChars)).toString(); }

// The portal's enclosure, as its markers find it, counts when it is the
// item's first enclosure and a picture.
bool markerEnclosureIsPicture(QStringView segment, const QString& address)
{
    const qsizetype at = segment.indexOf(u"<enclosure");
    if (isBlank(address) || at != segment.indexOf(u"<enclosure url="))
        return false;
    const qsizetype end = segment.indexOf(u'>', at);
    return PictureOfEnclosure(segment.sliced(at, (end < 0 ? segment.size() : end) - at)) == address;
}

// The description's first CDATA section, as the portal writes one; a text a
// feed split over several (as it must when the text holds "]]>") is taken
// whole, as written, which the card reads as one text.
QStringView descriptionOf(QStringView described)
{
    const qsizetype open = described.indexOf(u"<![CDATA[");
    if (open < 0)
        return described;  // without a CDATA section the description is taken as written
    const qsizetype close = described.indexOf(u"]]>", open + 1);
    if (close >= 0 && described.sliced(close + 3).contains(u"<![CDATA["))
        return described;
    return between(described, u"<![CDATA[", u"]]>");
}

}  // namespace

void ParseItem(const QString& segment, NewsRecord& record) { ParseItem(segment, record, FeedContext()); }

void ParseItem(QStringView segment, NewsRecord& record, const QUrl& feedBase)
{
    FeedContext context;
    context.base = feedBase;
    ParseItem(segment, record, context);
}

// The portal's markers first, exactly as ever; the XML reader only fills
// what they leave empty, so the portal's items come out as they always did.
void ParseItem(QStringView segment, NewsRecord& record, const FeedContext& context, Cancelled cancelled)
{
    QString title = bounded(between(segment, u"<title>", u"</title>"));
    QString date = bounded(between(segment, u"<pubDate>", u"</pubDate>"));
    QString picture = bounded(between(between(segment, u"<enclosure url=", u"type="), u"\"", u"\""));
    QString link = bounded(between(segment, u"<link>", u"</link>"));
    QString description = bounded(descriptionOf(between(segment, u"<description>", u"</description>")));

    const bool pictureFound = markerEnclosureIsPicture(segment, picture);
    // An xml:base anywhere may change what the markers' addresses mean.
    const bool bases = segment.contains(u"xml:base");
    if (!pictureFound || bases || isBlank(title) || isBlank(date) || isBlank(link) || isBlank(description)) {
        const ItemElements read = ItemElementsOf(segment, context, cancelled);
        if (isBlank(title) && !isBlank(read.title))
            title = read.title;
        if (isBlank(date) && !isBlank(read.date))
            date = read.date;
        QUrl linkBase = read.base;
        if (isBlank(link) && !isBlank(read.link))
            link = read.link;
        if (link == read.link)
            linkBase = read.linkBase;
        // The reader's description is among its texts when it may show a picture.
        QList<HtmlText> htmls = read.texts;
        if (isBlank(description) && !isBlank(read.description))
            description = read.description;
        else
            htmls.prepend({description, read.base});
        QUrl pictureBase = read.base;
        if (!pictureFound || picture == read.picture) {
            picture = pictureFound ? picture : read.picture;
            pictureBase = read.pictureBase;
            for (const HtmlText& html : htmls) {
                if (!isBlank(picture))
                    break;
                picture = FirstPictureInHtml(UnescapedXml(html.text), context.frame);
                pictureBase = html.base;
            }
        }
        link = ResolvedAddress(link, linkBase.isEmpty() ? context.base : linkBase);
        picture = ResolvedAddress(picture, pictureBase.isEmpty() ? context.base : pictureBase);
    } else {
        link = ResolvedAddress(link, context.base);
        picture = ResolvedAddress(picture, context.base);
    }

    record.setTitle(title);
    // Kept as written, with the Slovene names; the card reads it when it
    // shows it (CardDate), in the local time of that moment.
    record.setPubDate(date);
    for (const auto& [from, to] : kSloveneDateNames) {
        QString d = TrimSpaces(record.PubDate());
        record.setPubDate(d.replace(QString::fromUtf16(from), QString::fromUtf16(to)));
    }
    record.setImageUrl(picture);
    record.setItemLink(link);
    record.setDescription(CutAtText(description, NewsRecord::kDescription));
}

}  // namespace vs
