#include "feed/read/parse_item.h"

#include "feed/read/feed_reader.h"
#include "feed/read/text_scan.h"

#include <utility>

namespace vs {

namespace {

// Applied in this order; each works on the trimmed field and assigns it back.
const std::pair<const char16_t*, const char16_t*> kDateNames[] = {
    {u"Mon,", u"Ponedeljek,"}, {u"Tue,", u"Torek,"},  {u"Wed,", u"Sreda,"},
    {u"Thu,", u"\u010Cetrtek,"}, {u"Fri,", u"Petek,"}, {u"Sat,", u"Sobota,"},
    {u"Sun,", u"Nedelja,"},    {u"Aug", u"Avg"},       {u"Oct", u"Okt"},
};

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// The portal's enclosure, as its markers find it, counts when it is the
// item's first enclosure and a picture.
bool markerEnclosureIsPicture(const QString& segment, const QString& address)
{
    const qsizetype at = segment.indexOf(QStringLiteral("<enclosure"));
    if (isBlank(address) || at != segment.indexOf(QStringLiteral("<enclosure url=")))
        return false;
    const qsizetype end = segment.indexOf(u'>', at);
    return PictureOfEnclosure(QStringView(segment).sliced(at, (end < 0 ? segment.size() : end) - at)) == address;
}

}  // namespace

void ParseItem(const QString& segment, NewsRecord& record) { ParseItem(segment, record, QUrl()); }

// The portal's markers first, exactly as ever; the XML reader only fills
// what they leave empty, so the portal's items come out as they always did.
void ParseItem(const QString& segment, NewsRecord& record, const QUrl& feedBase)
{
    ParseItem(segment, record, feedBase, nullptr);
}

void ParseItem(const QString& segment, NewsRecord& record, const QUrl& feedBase, Cancelled cancelled)
{
    QString title = TextBetween(segment, QStringLiteral("<title>"), QStringLiteral("</title>"));
    QString date = TextBetween(segment, QStringLiteral("<pubDate>"), QStringLiteral("</pubDate>"));
    const QString quote = QStringLiteral("\"");
    QString picture = TextBetween(TextBetween(segment, QStringLiteral("<enclosure url="), QStringLiteral("type=")), quote, quote);
    QString link = TextBetween(segment, QStringLiteral("<link>"), QStringLiteral("</link>"));
    const QString described = TextBetween(segment, QStringLiteral("<description>"), QStringLiteral("</description>"));
    // Without a CDATA section the description is taken as written.
    QString description = described.contains(QStringLiteral("<![CDATA["))
                              ? TextBetween(described, QStringLiteral("<![CDATA["), QStringLiteral("]]>"))
                              : described;

    const bool pictureFound = markerEnclosureIsPicture(segment, picture);
    if (!pictureFound || isBlank(title) || isBlank(date) || isBlank(link) || isBlank(description)) {
        const ItemElements read = ReadItemElements(segment, cancelled);
        if (isBlank(title) && !isBlank(read.title))
            title = read.title;
        if (isBlank(date) && !isBlank(read.date))
            date = read.date;
        if (isBlank(link) && !isBlank(read.link))
            link = read.link;
        if (isBlank(description) && !isBlank(read.description))
            description = read.description;
        if (!pictureFound) {
            picture = read.picture;
            for (const QString& html : QStringList{description} + read.texts)
                if (isBlank(picture))
                    picture = FirstPictureInHtml(UnescapedXml(html));
        }
        const QUrl base = read.base.isEmpty() ? feedBase : feedBase.resolved(QUrl(UnescapedXml(read.base).trimmed()));
        link = ResolvedAddress(link, base);
        picture = ResolvedAddress(picture, base);
    } else {
        link = ResolvedAddress(link, feedBase);
        picture = ResolvedAddress(picture, feedBase);
    }

    record.setTitle(title);
    record.setPubDate(Rfc822FromIso8601(date));
    for (const auto& [from, to] : kDateNames) {
        QString d = TrimSpaces(record.PubDate());
        record.setPubDate(d.replace(QString::fromUtf16(from), QString::fromUtf16(to)));
    }
    record.setImageUrl(picture);
    record.setItemLink(link);
    record.setDescription(description);
}

}  // namespace vs
