/*
 * Cuts the fields of a news record out of one item's text by searching for fixed markers, then
 * puts Slovene names into the date. Each setter pads or cuts its field to a fixed width, so a date
 * read back has to be trimmed.
 */
#include "feed/parse_item.h"

#include "feed/text_scan.h"

#include <utility>

namespace vs {

namespace {

// Applied in this order; each works on the trimmed field and assigns it back.
const std::pair<const char16_t*, const char16_t*> kDateNames[] = {
    {u"Mon,", u"Ponedeljek,"}, {u"Tue,", u"Torek,"},  {u"Wed,", u"Sreda,"},
    {u"Thu,", u"\u010Cetrtek,"}, {u"Fri,", u"Petek,"}, {u"Sat,", u"Sobota,"},
    {u"Sun,", u"Nedelja,"},    {u"Aug", u"Avg"},       {u"Oct", u"Okt"},
};

}  // namespace

void ParseItem(const QString& segment, NewsRecord& record)
{
    record.setTitle(TextBetween(segment, QStringLiteral("<title>"), QStringLiteral("</title>")));
    record.setPubDate(TextBetween(segment, QStringLiteral("<pubDate>"), QStringLiteral("</pubDate>")));
    // A date such as "Mon, 05 Aug" becomes "Ponedeljek, 05 Avg", one pair per pass.
    for (const auto& [from, to] : kDateNames) {
        QString date = TrimSpaces(record.PubDate());
        record.setPubDate(date.replace(QString::fromUtf16(from), QString::fromUtf16(to)));
    }
    const QString quote = QStringLiteral("\"");
    // The outer cut leaves the quoted address before type=, the inner one drops the quotes, so url
    // must be the first attribute.
    record.setImageUrl(TextBetween(TextBetween(segment, QStringLiteral("<enclosure url="), QStringLiteral("type=")), quote, quote));
    record.setItemLink(TextBetween(segment, QStringLiteral("<link>"), QStringLiteral("</link>")));
    record.setDescription(
        TextBetween(TextBetween(segment, QStringLiteral("<description>"), QStringLiteral("</description>")), QStringLiteral("<![CDATA["), QStringLiteral("]]>")));
}

}  // namespace vs
