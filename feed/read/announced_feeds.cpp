#include "feed/read/announced_feeds.h"

#include "feed/limits.h"
#include "feed/read/feed_decode.h"

#include <QSet>

#include <libxml/HTMLparser.h>

namespace vs {

namespace {

const char* const kFeedTypes[] = {"application/rss+xml",   "application/atom+xml", "application/feed+json",
                                  "application/json",      "application/rss",      "application/atom",
                                  "application/rdf+xml",   "application/xml",      "text/xml"};

// Elements whose content is text to their end tag, as HTML reads it: a '<'
// inside a script is no tag.
const char16_t* const kRawTextElements[] = {u"script", u"style",    u"textarea", u"title",   u"xmp",
                                            u"iframe", u"noembed",  u"noframes", u"noscript"};

// How often the long read asks whether it is still wanted.
constexpr qsizetype kCancelCheckChars = 64 * 1024;

// The media type without parameters, in lower case.
QByteArray essence(const QByteArray& type)
{
    const qsizetype semicolon = type.indexOf(';');
    return (semicolon < 0 ? type : type.left(semicolon)).trimmed().toLower();
}

QByteArray skipPrologue(QByteArray text)
{
    for (;;) {
        text = text.trimmed();
        if (text.startsWith("<?")) {
            const qsizetype end = text.indexOf("?>");
            text = end < 0 ? QByteArray() : text.mid(end + 2);
        } else if (text.startsWith("<!--")) {
            const qsizetype end = text.indexOf("-->");
            text = end < 0 ? QByteArray() : text.mid(end + 3);
        } else {
            return text;
        }
    }
}

// Sizes first: most of a page's tags are no tag asked about.
bool isNamed(QStringView name, QStringView wanted)
{
    return name.size() == wanted.size() && name.compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isHtmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// An attribute value with its character references decoded: numeric ones
// and HTML's named ones (libxml2's table), each ended by ';'. Anything else
// after '&' stands as written, as in "?a=1&b=2".
QString decodedValue(QStringView value)
{
    if (!value.contains(u'&'))
        return value.toString();
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // No reference is longer than this, so a run of '&' costs no search to the end.
        const qsizetype semicolon = value[i] == u'&' ? value.sliced(i, qMin<qsizetype>(34, value.size() - i)).indexOf(u';')
                                                     : -1;
        const QStringView name = semicolon > 1 ? value.sliced(i + 1, semicolon - 1) : QStringView();
        char32_t code = 0;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            code = name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                code = ok ? 0xFFFD : 0;
        } else if (!name.isEmpty()) {
            const QByteArray latin = name.toLatin1();
            if (const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(latin.constData())))
                code = entity->value;
            else if (name == u"apos")
                code = u'\'';
        }
        if (code == 0) {
            out += value[i];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i += semicolon;
    }
    return out;
}

// One start tag of a page: its name and the first of the attributes the
// finder reads, as written.
struct PageTag {
    QStringView name, rel, type, href;
};

// The start tags of an HTML page, read as HTML's tokenizer reads them, in one
// pass that never goes back: comments, declarations and processing
// instructions are passed over, a raw-text element's content runs to its end
// tag, and attribute values may be quoted either way or not at all. A tag
// cut off by the end of the page is no tag, as in HTML; one of more than
// limits::kMaxTagAttributes attributes is read to its end and passed
// over. Nothing is kept but the views of each tag handed on. libxml2's HTML
// reader did this before, but it compares each attribute of a tag with all
// before it and reads a whole tag in one call, with no point to stop at.
class PageTags {
public:
    PageTags(QStringView page, Cancelled cancelled) : page_(page), cancelled_(cancelled) {}

    template <typename Seen>
    void read(Seen seen)
    {
        while (at_ < page_.size() && !stopped()) {
            const qsizetype open = page_.indexOf(u'<', at_);
            if (open < 0 || open + 1 >= page_.size())
                return;
            at_ = open + 1;
            const QChar c = page_[at_];
            if (c == u'!')
                skipDeclaration(open);
            else if (c == u'?')
                skipPast(u">");
            else if (c == u'/')
                endTag();
            else if (isAsciiLetter(c) && !startTag(seen))
                return;
        }
    }

private:
    // Whether the read is no longer wanted; asked every kCancelCheckChars.
    bool stopped()
    {
        if (at_ < nextCheck_)
            return stopped_;
        nextCheck_ = at_ + kCancelCheckChars;
        stopped_ = stopped_ || (cancelled_ && cancelled_());
        return stopped_;
    }

    void skipPast(QStringView end)
    {
        const qsizetype found = page_.indexOf(end, at_);
        at_ = found < 0 ? page_.size() : found + end.size();
    }

    // An end tag is read as a start tag is, for where it ends; "</" and
    // anything but a letter is a comment to the next '>'.
    void endTag()
    {
        ++at_;
        if (at_ < page_.size() && isAsciiLetter(page_[at_]))
            (void)tag();
        else
            skipPast(u">");
    }

    // "<!--" to "-->" ("<!-->" ends at once); "<!DOCTYPE ...>" and the rest to '>'.
    void skipDeclaration(qsizetype open)
    {
        if (page_.sliced(open).startsWith(u"<!--")) {
            at_ = open + 2;
            skipPast(u"-->");
        } else {
            skipPast(u">");
        }
    }

    // False when the page ends inside it, or the read was cut short.
    template <typename Seen>
    bool startTag(Seen seen)
    {
        const std::optional<PageTag> read = tag();
        if (!read)
            return false;
        if (isNamed(read->name, u"plaintext"))
            return false;  // the rest of the page is its text
        seen(*read);
        for (const char16_t* raw : kRawTextElements)
            if (isNamed(read->name, raw))
                skipRawText(read->name);
        return true;
    }

    // To the raw-text element's end tag, which the loop then reads as any.
    void skipRawText(QStringView name)
    {
        const QString end = QStringLiteral("</") + name.toString();
        for (qsizetype from = at_;;) {
            const qsizetype found = page_.indexOf(end, from, Qt::CaseInsensitive);
            const qsizetype after = found + end.size();
            if (found < 0) {
                at_ = page_.size();
                return;
            }
            if (after >= page_.size() || isHtmlSpace(page_[after]) || page_[after] == u'/' || page_[after] == u'>') {
                at_ = found;
                return;
            }
            from = found + 1;
        }
    }

    // The tag whose name starts at the cursor, read to just past its '>';
    // nothing when the page ends first or the read is cut short. Past the
    // bound, a tag gives its name alone.
    std::optional<PageTag> tag()
    {
        PageTag tag;
        const qsizetype nameFrom = at_;
        while (at_ < page_.size() && !isHtmlSpace(page_[at_]) && page_[at_] != u'/' && page_[at_] != u'>')
            ++at_;
        tag.name = page_.sliced(nameFrom, at_ - nameFrom);
        for (int attributes = 0;; ++attributes) {
            while (at_ < page_.size() && (isHtmlSpace(page_[at_]) || page_[at_] == u'/'))
                ++at_;
            if (attributes % 1024 == 1023 && cancelled_ && cancelled_())
                stopped_ = true;
            if (at_ >= page_.size() || stopped_)
                return std::nullopt;
            if (page_[at_] == u'>') {
                ++at_;
                return attributes > limits::kMaxTagAttributes ? PageTag{tag.name, {}, {}, {}} : tag;
            }
            QStringView name, value;
            if (!attribute(name, value))
                return std::nullopt;
            keepFirst(tag, name, value);
        }
    }

    // One attribute at the cursor (a name's first character may be '=');
    // false when the page ends inside its quoted value.
    bool attribute(QStringView& name, QStringView& value)
    {
        const qsizetype nameFrom = at_++;
        while (at_ < page_.size() && !isHtmlSpace(page_[at_]) && page_[at_] != u'/' && page_[at_] != u'>'
               && page_[at_] != u'=')
            ++at_;
        name = page_.sliced(nameFrom, at_ - nameFrom);
        qsizetype i = at_;
        while (i < page_.size() && isHtmlSpace(page_[i]))
            ++i;
        if (i >= page_.size() || page_[i] != u'=')
            return true;  // no value: what follows is the next attribute
        for (at_ = i + 1; at_ < page_.size() && isHtmlSpace(page_[at_]);)
            ++at_;
        if (at_ < page_.size() && (page_[at_] == u'"' || page_[at_] == u'\'')) {
            const qsizetype close = page_.indexOf(page_[at_], at_ + 1);
            if (close < 0)
                return false;
            value = page_.sliced(at_ + 1, close - at_ - 1);
            at_ = close + 1;
            return true;
        }
        const qsizetype valueFrom = at_;
        while (at_ < page_.size() && !isHtmlSpace(page_[at_]) && page_[at_] != u'>')
            ++at_;
        value = page_.sliced(valueFrom, at_ - valueFrom);
        return true;
    }

    // A repeated attribute is dropped, as HTML drops it.
    static void keepFirst(PageTag& tag, QStringView name, QStringView value)
    {
        const std::pair<const char16_t*, QStringView*> read[] = {{u"rel", &tag.rel}, {u"type", &tag.type},
                                                                 {u"href", &tag.href}};
        for (const auto& [wanted, kept] : read)
            if (kept->isNull() && isNamed(name, wanted))
                *kept = value.isNull() ? QStringView(u"") : value;
    }

    const QStringView page_;
    const Cancelled cancelled_;
    qsizetype at_ = 0;
    qsizetype nextCheck_ = 0;
    bool stopped_ = false;
};

// One of rel's words, split at HTML's white space.
bool isAlternate(QStringView rel)
{
    const QString words = decodedValue(rel);
    for (qsizetype from = 0; from < words.size();) {
        qsizetype end = from;
        while (end < words.size() && !isHtmlSpace(words[end]))
            ++end;
        if (isNamed(QStringView(words).sliced(from, end - from), u"alternate"))
            return true;
        from = end + 1;
    }
    return false;
}

bool isFeedType(QStringView type)
{
    const QByteArray announced = essence(decodedValue(type).toUtf8());
    for (const char* feedType : kFeedTypes)
        if (announced == feedType)
            return true;
    return false;
}

bool isWeb(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
           && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

bool IsHtmlPage(const QByteArray& bytes, const QByteArray& contentType)
{
    const QByteArray type = essence(contentType);
    if (type == "text/html" || type == "application/xhtml+xml")
        return true;
    QByteArray start = bytes.left(1024);
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3);
    start = skipPrologue(start).left(14).toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html");
}

QList<QUrl> AnnouncedFeeds(const QByteArray& page, const QByteArray& contentType, const QUrl& pageAddress,
                           Cancelled cancelled)
{
    const QString text = DecodeFeed(page, contentType);
    QStringView base;
    QList<QStringView> hrefs;  // each as written, once
    QSet<QStringView> seen;
    PageTags(text, cancelled).read([&](const PageTag& tag) {
        if (isNamed(tag.name, u"base") && base.isNull() && !tag.href.isNull())
            base = tag.href;
        if (isNamed(tag.name, u"link") && !tag.href.trimmed().isEmpty()
            && isAlternate(tag.rel) && isFeedType(tag.type) && !seen.contains(tag.href)) {
            seen.insert(tag.href);
            hrefs.append(tag.href);
        }
    });
    if (cancelled && cancelled())
        return {};
    const QUrl baseUrl = base.isNull() ? pageAddress : pageAddress.resolved(QUrl(decodedValue(base).trimmed()));
    QList<QUrl> feeds;
    for (const QStringView href : hrefs) {
        const QUrl url = baseUrl.resolved(QUrl(decodedValue(href).trimmed()));
        if (!isWeb(url) || feeds.contains(url))
            continue;
        feeds.append(url);
        if (feeds.size() == limits::kMaxAnnouncedFeeds)
            break;
    }
    return feeds;
}

}  // namespace vs
