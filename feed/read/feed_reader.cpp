#include "feed/read/feed_reader.h"

#include <QDate>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>

namespace vs {

namespace {

const QString kItemMark = QStringLiteral("<item>");

// The value of one attribute in a start tag as written, either quote.
QString rawAttribute(QStringView tag, QLatin1StringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    qsizetype from = 0;
    while ((from = tag.indexOf(name, from, cs)) >= 0) {
        const qsizetype nameEnd = from + name.size();
        const bool startsName = from > 0 && tag[from - 1].isSpace();
        qsizetype i = nameEnd;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        from = nameEnd;
        if (!startsName || i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size())
            return {};
        const QChar quote = tag[i];
        if (quote != u'"' && quote != u'\'') {
            qsizetype end = i;
            while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'>' && tag[end] != u'/')
                ++end;
            return tag.sliced(i, end - i).toString();
        }
        const qsizetype close = tag.indexOf(quote, i + 1);
        return close < 0 ? QString() : tag.sliced(i + 1, close - i - 1).toString();
    }
    return {};
}

bool isPictureName(const QString& address)
{
    static const QRegularExpression picture(QStringLiteral("\\.(jpe?g|png|gif|webp)(?:[?#]|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return picture.match(UnescapedXml(address).trimmed()).hasMatch();
}

// An enclosure or media object: a picture by its type, else by its name;
// audio and video never.
bool isPicture(const QString& address, const QString& type, const QString& medium = {})
{
    const QString t = type.trimmed().toLower();
    const QString m = medium.trimmed().toLower();
    if (address.trimmed().isEmpty() || t.startsWith(u"audio/") || t.startsWith(u"video/") || m == u"audio"
        || m == u"video")
        return false;
    return t.startsWith(u"image/") || m == u"image" || isPictureName(address);
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// The reader sees a copy in which no "&" is left, so it expands nothing
// and stops at no unknown entity; offsets match the text, which gives the
// values as written.
QString structureOnly(QString xml)
{
    xml.replace(u'&', u'_');
    return xml;
}

// Text elements of an item, by qualified name, in the order of preference.
enum Field { Title, PubDate, DcDate, Published, Updated, Link, ContentEncoded, Summary, Content, DcDescription,
             FieldCount };
const std::array<QLatin1StringView, FieldCount> kFieldNames = {
    QLatin1StringView("title"),   QLatin1StringView("pubDate"),         QLatin1StringView("dc:date"),
    QLatin1StringView("published"), QLatin1StringView("updated"),       QLatin1StringView("link"),
    QLatin1StringView("content:encoded"), QLatin1StringView("summary"), QLatin1StringView("content"),
    QLatin1StringView("dc:description"),
};

int fieldOf(QStringView name)
{
    for (int f = 0; f < FieldCount; ++f)
        if (name == kFieldNames[f])
            return f;
    return -1;
}

struct Pictures {
    QString enclosure, mediaContent, thumbnail, itunes;
    int mediaWidth = -1;

    void see(QStringView name, QStringView tag)
    {
        if (name == u"enclosure") {
            const QString url = rawAttribute(tag, QLatin1StringView("url"));
            if (enclosure.isEmpty() && isPicture(url, rawAttribute(tag, QLatin1StringView("type"))))
                enclosure = url;
        } else if (name == u"link" && rawAttribute(tag, QLatin1StringView("rel")) == u"enclosure") {
            const QString href = rawAttribute(tag, QLatin1StringView("href"));
            if (enclosure.isEmpty() && isPicture(href, rawAttribute(tag, QLatin1StringView("type"))))
                enclosure = href;
        } else if (name == u"media:content") {
            // Of several sizes, the widest makes the best card.
            const QString url = rawAttribute(tag, QLatin1StringView("url"));
            const int width = rawAttribute(tag, QLatin1StringView("width")).toInt();
            if (isPicture(url, rawAttribute(tag, QLatin1StringView("type")), rawAttribute(tag, QLatin1StringView("medium")))
                && width > mediaWidth) {
                mediaContent = url;
                mediaWidth = width;
            }
        } else if (name == u"media:thumbnail") {
            if (thumbnail.isEmpty())
                thumbnail = rawAttribute(tag, QLatin1StringView("url"));
        } else if (name == u"itunes:image") {
            if (itunes.isEmpty())
                itunes = rawAttribute(tag, QLatin1StringView("href"));
        }
    }

    QString best() const
    {
        for (const QString* p : {&enclosure, &mediaContent, &thumbnail, &itunes})
            if (!isBlank(*p))
                return *p;
        return {};
    }
};

// A whole CDATA section alone is unwrapped; anything else stays as written.
QString withoutWholeCdata(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(u"<![CDATA[") && t.endsWith(u"]]>") && t.indexOf(u"]]>") == t.size() - 3)
        return t.mid(9, t.size() - 12);
    return text;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

}  // namespace

QString MarkItems(const QString& feedText)
{
    // "<item>" is a mark already; an item with attributes is not.
    static const QRegularExpression itemStart(QStringLiteral("<(?:entry(?=[\\s>/])|item(?=[\\s/]))"));
    QString marked;
    marked.reserve(feedText.size() + 1024);
    qsizetype from = 0;
    for (auto it = itemStart.globalMatch(feedText); it.hasNext();) {
        const qsizetype at = it.next().capturedStart();
        marked.append(QStringView(feedText).sliced(from, at - from));
        marked.append(kItemMark);
        from = at;
    }
    marked.append(QStringView(feedText).sliced(from));
    return marked;
}

QUrl FeedBase(const QString& header, const QUrl& feedAddress)
{
    static const QRegularExpression base(QStringLiteral("<[^!?>][^>]*\\sxml:base\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    QUrl url = feedAddress;
    for (auto it = base.globalMatch(header); it.hasNext();) {
        const QString value = it.next().captured(1);
        url = url.resolved(QUrl(UnescapedXml(value.mid(1, value.size() - 2)).trimmed()));
    }
    return url;
}

ItemElements ReadItemElements(const QString& segment)
{
    // As cut, a segment is "item>..." (RSS) or "item><entry ...>..." (marked).
    static const QRegularExpression marked(QStringLiteral("^item><(?:entry|item)[\\s>/]"));
    const QString xml = marked.match(segment).hasMatch() ? segment.mid(5) : QLatin1Char('<') + segment;
    QXmlStreamReader reader(structureOnly(xml));
    reader.setNamespaceProcessing(false);
    std::array<QString, FieldCount> fields;
    Pictures pictures;
    ItemElements out;
    struct Open { int field; qsizetype contentStart; };
    QList<Open> open;  // one entry per element open, the item itself first
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const qsizetype after = reader.characterOffset();
            const qsizetype tagStart = xml.lastIndexOf(u'<', after - 1);
            const QStringView tag = QStringView(xml).sliced(tagStart, after - tagStart);
            const QStringView name = reader.qualifiedName();
            if (open.isEmpty())
                out.base = rawAttribute(tag, QLatin1StringView("xml:base"));
            pictures.see(name, tag);
            const int field = open.size() == 1 ? fieldOf(name) : -1;
            if (field == Link && fields[Link].isEmpty() && reader.attributes().hasAttribute(QStringLiteral("href"))) {
                const QString rel = rawAttribute(tag, QLatin1StringView("rel"));
                if (rel.isEmpty() || rel == u"alternate")
                    fields[Link] = rawAttribute(tag, QLatin1StringView("href"));
            }
            open.append({field, after});
        } else if (token == QXmlStreamReader::EndElement) {
            const Open done = open.takeLast();
            if (done.field >= 0 && isBlank(fields[done.field])) {
                const qsizetype endTag = xml.lastIndexOf(u"</", reader.characterOffset() - 1);
                if (endTag >= done.contentStart)
                    fields[done.field] = xml.mid(done.contentStart, endTag - done.contentStart);
            }
            if (open.isEmpty())
                break;
        } else if (reader.hasError()) {
            break;
        }
    }
    out.title = fields[Title];
    for (int f : {PubDate, DcDate, Published, Updated})
        if (out.date.isEmpty() && !isBlank(fields[f]))
            out.date = fields[f];
    out.link = fields[Link];
    for (int f : {ContentEncoded, Summary, Content, DcDescription}) {
        if (isBlank(fields[f]))
            continue;
        if (out.description.isEmpty())
            out.description = withoutWholeCdata(fields[f]);
        out.texts << fields[f];
    }
    out.picture = pictures.best();
    return out;
}

QString FirstPictureInHtml(const QString& html)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString tag = it.next().captured();
        const QString src = rawAttribute(tag, QLatin1StringView("src"), Qt::CaseInsensitive);
        const auto size = [&](const char* name) {
            return rawAttribute(tag, QLatin1StringView(name), Qt::CaseInsensitive)
                .remove(QStringLiteral("px"), Qt::CaseInsensitive)
                .trimmed();
        };
        const auto tiny = [](const QString& v) { return v == u"0" || v == u"1"; };
        const bool tracking = tiny(size("width")) && tiny(size("height"));
        if (!isBlank(src) && !tracking && !src.trimmed().startsWith(u"data:", Qt::CaseInsensitive))
            return src;
    }
    return {};
}

QString Rfc822FromIso8601(const QString& date)
{
    // Most dates are RFC 822 already; they need no expression.
    const QString t = date.trimmed();
    if (t.size() < 10 || !t[0].isDigit() || t[4] != u'-')
        return date;
    static const QRegularExpression iso(QStringLiteral(
        "^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?)?\\s*"
        "(Z|z|[+-]\\d{2}(?::?\\d{2})?)?\\s*$"));
    const QRegularExpressionMatch m = iso.match(date);
    if (!m.hasMatch())
        return date;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return date;
    QString out = QStringLiteral("%1, %2 %3 %4")
                      .arg(QLatin1StringView(kDays[day.dayOfWeek() - 1]))
                      .arg(day.day(), 2, 10, QLatin1Char('0'))
                      .arg(QLatin1StringView(kMonths[day.month() - 1]))
                      .arg(day.year());
    if (m.hasCaptured(4)) {
        out += QStringLiteral(" %1:%2:%3").arg(m.captured(4), m.captured(5),
                                               m.hasCaptured(6) ? m.captured(6) : QStringLiteral("00"));
        const QString zone = m.captured(7);
        if (zone.compare(u"Z", Qt::CaseInsensitive) == 0)
            out += QStringLiteral(" +0000");
        else if (!zone.isEmpty())
            out += QLatin1Char(' ') + QString(zone).remove(u':').leftJustified(5, QLatin1Char('0'));
    }
    return out;
}

QString UnescapedXml(const QString& asWritten)
{
    QString text = asWritten;
    text.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
    if (!text.contains(u'&'))
        return text;
    static const QRegularExpression ref(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|apos);"));
    QString out;
    qsizetype from = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(from, m.capturedStart() - from);
        const QString name = m.captured(1);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(u"#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
            const char32_t c = ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? code : 0xFFFD;
            out += QString::fromUcs4(&c, 1);
        } else {
            static const QHash<QString, QChar> named = {{QStringLiteral("amp"), u'&'}, {QStringLiteral("lt"), u'<'},
                                                        {QStringLiteral("gt"), u'>'}, {QStringLiteral("quot"), u'"'},
                                                        {QStringLiteral("apos"), u'\''}};
            out += named.value(name);
        }
        from = m.capturedEnd();
    }
    out += QStringView(text).sliced(from);
    return out;
}

QString PictureOfEnclosure(QStringView tag)
{
    const QString url = rawAttribute(tag, QLatin1StringView("url"));
    return isPicture(url, rawAttribute(tag, QLatin1StringView("type"))) ? url : QString();
}

QString PictureAddress(const QString& imageUrl) { return UnescapedXml(imageUrl).trimmed(); }

namespace {

// "http:", "https:", "mailto:" ...: an address with a scheme is absolute.
bool hasScheme(QStringView address)
{
    address = address.trimmed();
    if (address.startsWith(u"<![CDATA["))
        address = address.sliced(9).trimmed();
    qsizetype i = 0;
    while (i < address.size() && (address[i].isLetterOrNumber() || address[i] == u'+' || address[i] == u'-' || address[i] == u'.'))
        ++i;
    return i > 0 && i < address.size() && address[i] == u':' && address[0].isLetter();
}

}  // namespace

QString ResolvedAddress(const QString& address, const QUrl& base)
{
    if (hasScheme(address))
        return address;
    const QString plain = UnescapedXml(address).trimmed();
    if (plain.isEmpty() || !base.isValid() || base.isRelative())
        return address;
    const QUrl url(plain);
    if (!url.isRelative())
        return address;
    return base.resolved(url).toString();
}

}  // namespace vs
