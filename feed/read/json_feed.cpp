#include "feed/read/json_feed.h"

#include "feed/limits.h"
#include "feed/read/present_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vs {

namespace {

QString escapedXml(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

// A plain text inside <description>, which is escaped HTML: escaped twice.
QString plainDescription(QString text)
{
    text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    return escapedXml(text);
}

QString textOf(const QJsonObject& o, const char* key, qsizetype bound)
{
    return o.value(QLatin1StringView(key)).toString().left(bound).trimmed();
}

QString shortText(const QJsonObject& o, const char* key) { return textOf(o, key, limits::kMaxJsonShortChars); }
QString longText(const QJsonObject& o, const char* key) { return textOf(o, key, limits::kMaxItemChars); }

bool isJsonFeed(const QJsonObject& feed, const QByteArray& contentType)
{
    const QString version = feed.value(QLatin1StringView("version")).toString();
    const bool declared = version.startsWith(u"https://jsonfeed.org/version/1")
        || version.startsWith(u"http://jsonfeed.org/version/1");
    const bool served = contentType.split(';').first().trimmed().toLower() == "application/feed+json";
    return (declared || served) && feed.value(QLatin1StringView("items")).isArray();
}

// Short fields first: a long description is what the item's bound cuts.
QString itemText(const QJsonObject& item)
{
    QString out = QStringLiteral("<item>");
    if (const QString title = shortText(item, "title"); !title.isEmpty())
        out += QStringLiteral("<title>") + PlainTextAsWritten(title) + QStringLiteral("</title>");
    if (const QString url = shortText(item, "url"); !url.isEmpty())
        out += QStringLiteral("<link>") + escapedXml(url) + QStringLiteral("</link>");
    QString date = shortText(item, "date_published");
    if (date.isEmpty())
        date = shortText(item, "date_modified");
    if (!date.isEmpty())
        out += QStringLiteral("<pubDate>") + escapedXml(date) + QStringLiteral("</pubDate>");
    QString image = shortText(item, "image");
    if (image.isEmpty())
        image = shortText(item, "banner_image");
    if (!image.isEmpty())
        out += QStringLiteral("<enclosure url=\"") + escapedXml(image) + QStringLiteral("\" type=\"image/*\"/>");
    QString description = escapedXml(longText(item, "content_html"));
    for (const char* plain : {"content_text", "summary"})
        if (description.isEmpty())
            description = plainDescription(longText(item, plain));
    if (!description.isEmpty())
        out += QStringLiteral("<description>") + description + QStringLiteral("</description>");
    return out + QStringLiteral("</item>\n");
}

}  // namespace

std::optional<QString> JsonFeedText(const QByteArray& bytes, const QByteArray& contentType)
{
    QByteArrayView json(bytes);
    if (json.startsWith("\xEF\xBB\xBF"))
        json = json.sliced(3);
    qsizetype first = 0;
    while (first < json.size() && (json[first] == ' ' || json[first] == '\t' || json[first] == '\r' || json[first] == '\n'))
        ++first;
    // Anything but an object is no JSON Feed, and costs no parse.
    if (first >= json.size() || json[first] != '{')
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()));
    const QJsonObject feed = document.object();
    if (!document.isObject() || !isJsonFeed(feed, contentType))
        return std::nullopt;
    QString out = QStringLiteral("<rss version=\"2.0\"><channel><title>") + PlainTextAsWritten(shortText(feed, "title"))
        + QStringLiteral("</title>\n");
    int items = 0;
    for (const QJsonValue value : feed.value(QLatin1StringView("items")).toArray()) {
        if (items == limits::kMaxItems)
            break;
        if (!value.isObject())
            continue;
        out += itemText(value.toObject());
        ++items;
    }
    return out + QStringLiteral("</channel></rss>\n");
}

}  // namespace vs
