#include "feed/read/feed_reader.h"

#include "feed/limits.h"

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

// The start tag the reader has just read, ending at `after`: only the tag
// itself is walked back over, since '<' cannot stand inside one.
QStringView startTag(QStringView xml, qsizetype after)
{
    const qsizetype from = after > 0 ? xml.first(after).lastIndexOf(u'<') : -1;
    return from < 0 ? QStringView() : xml.sliced(from, after - from);
}

// Where the tag the reader has just read begins, from its offset before the
// tag. Its offset after text runs one character on (it has seen the '<' that
// ends the text), so the tag starts there or one character earlier.
qsizetype tagStartBefore(QStringView xml, qsizetype before)
{
    if (before < xml.size() && xml[before] == u'<')
        return before;
    return before > 0 && xml[before - 1] == u'<' ? before - 1 : before;
}

// What starts at a '<' of the feed: an item already marked ("<item>"), an
// item or entry whose start tag the saver marks, or neither.
enum class ItemStart { None, Marked, Unmarked };

ItemStart itemStartAt(QStringView text, qsizetype at)
{
    const QStringView rest = text.sliced(at + 1);
    const auto followedBy = [&rest](qsizetype n, auto accept) { return rest.size() > n && accept(rest[n]); };
    // XML's white space, as a start tag may put it after its name.
    const auto space = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; };
    const auto endsName = [space](QChar c) { return space(c) || c == u'>' || c == u'/'; };
    if (rest.startsWith(u"item")) {
        if (followedBy(4, [](QChar c) { return c == u'>'; }))
            return ItemStart::Marked;
        return followedBy(4, [space](QChar c) { return space(c) || c == u'/'; }) ? ItemStart::Unmarked
                                                                                  : ItemStart::None;
    }
    return rest.startsWith(u"entry") && followedBy(5, endsName) ? ItemStart::Unmarked : ItemStart::None;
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

QString MarkItems(const QString& feedText, int maxItems)
{
    QString marked;
    marked.reserve(feedText.size() + 1024);
    const QStringView text(feedText);
    qsizetype from = 0;  // copied up to here
    int items = 0;
    // One step per '<', never back over text already read.
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const ItemStart start = itemStartAt(text, at);
        if (start == ItemStart::None)
            continue;
        if (items == maxItems) {
            marked.append(text.sliced(from, at - from));
            return marked;
        }
        ++items;
        if (start == ItemStart::Unmarked) {
            marked.append(text.sliced(from, at - from));
            marked.append(kItemMark);
            from = at;
        }
    }
    marked.append(text.sliced(from));
    return marked;
}

QUrl FeedBase(const QString& header, const QUrl& feedAddress)
{
    // Only the root's and the channel's own: anything else in the header
    // names no base for the items, and reading stops at the channel.
    const QString xml = structureOnly(header);
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    QUrl url = feedAddress;
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && --depth <= 0)
            break;
        if (token != QXmlStreamReader::StartElement) {
            if (reader.hasError())
                break;
            continue;
        }
        ++depth;
        const QStringView name = reader.qualifiedName();
        const bool channel = depth == 2 && (name == u"channel" || name.endsWith(u":channel"));
        if (depth == 1 || channel) {
            // Taken from the text itself, where the value stands as written.
            const QString value = rawAttribute(startTag(header, reader.characterOffset()), QLatin1StringView("xml:base"));
            if (!value.isEmpty())
                url = url.resolved(QUrl(UnescapedXml(value).trimmed()));
        }
        if (depth > 1)
            break;
    }
    return url;
}

ItemElements ReadItemElements(QStringView segment, Cancelled cancelled)
{
    // As cut, a segment is "item>..." (RSS) or "item><entry ...>..." (marked).
    const bool marked = segment.startsWith(u"item><entry") || segment.startsWith(u"item><item");
    const bool cut = segment.size() > limits::kMaxItemChars;
    const QStringView kept = segment.first(std::min<qsizetype>(segment.size(), limits::kMaxItemChars));
    const QString xml = marked ? kept.sliced(5).toString() : QLatin1Char('<') + kept.toString();
    QXmlStreamReader reader(structureOnly(xml));
    reader.setNamespaceProcessing(false);
    std::array<QString, FieldCount> fields;
    Pictures pictures;
    ItemElements out;
    struct Open { int field; qsizetype contentStart; };
    QList<Open> open;  // one entry per element open, the item itself first
    qsizetype before = 0;  // the reader's offset before the token just read
    qsizetype stoppedAt = -1;  // where reading stopped short of the item's end, for the fields still open
    for (int tokens = 1; !reader.atEnd(); ++tokens) {
        const auto token = reader.readNext();
        const qsizetype after = reader.characterOffset();
        if (token == QXmlStreamReader::StartElement) {
            if (open.size() >= limits::kMaxItemDepth) {
                stoppedAt = tagStartBefore(xml, before);
                break;
            }
            const QStringView tag = startTag(xml, after);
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
            // An element closed in its own start tag ends where it began.
            const qsizetype endTag = after == before ? done.contentStart : tagStartBefore(xml, before);
            if (done.field >= 0 && isBlank(fields[done.field]) && endTag >= done.contentStart)
                fields[done.field] = xml.mid(done.contentStart, endTag - done.contentStart);
            if (open.isEmpty())
                break;
        } else if (reader.hasError()) {
            // The text ran out where the item was cut: what came is kept.
            if (cut && reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                stoppedAt = xml.size();
            break;
        }
        before = after;
        if (cancelled && tokens % 1024 == 0 && cancelled())
            return {};
    }
    // An item too long to read whole, or nested past the bound, keeps what
    // its open fields held up to where reading stopped: a card shows far less.
    for (const Open& o : open)
        if (stoppedAt >= o.contentStart && o.field >= 0 && isBlank(fields[o.field]))
            fields[o.field] = xml.mid(o.contentStart, stoppedAt - o.contentStart);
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
    const QStringView text(html);
    // Each tag's end is looked for once, from its start: once no '>' is
    // left, no later tag can be whole either.
    for (qsizetype at = text.indexOf(u"<img", 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(u"<img", at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + 4;
        const char16_t next = after < text.size() ? text[after].unicode() : u' ';
        if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || (next >= u'0' && next <= u'9')
            || next == u'_')
            continue;  // another element whose name starts so
        const qsizetype close = text.indexOf(u'>', after);
        if (close < 0)
            return {};
        const QStringView tag = text.sliced(at, close + 1 - at);
        at = close;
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
