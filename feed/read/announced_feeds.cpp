#include "feed/read/announced_feeds.h"

#include "feed/limits.h"
#include "feed/read/feed_decode.h"

#include <QRegularExpression>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <cstring>
#include <mutex>

namespace vs {

namespace {

const char* const kFeedTypes[] = {"application/rss+xml", "application/atom+xml", "application/feed+json",
                                  "application/json"};

// What the parser hands over in pieces, so a page that never closes its head
// is stopped between them.
constexpr int kChunkBytes = 64 * 1024;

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

struct Announced {
    QString href;
    bool plainJson = false;
};

struct HeadLinks {
    htmlParserCtxtPtr parser = nullptr;
    bool bodyReached = false;
    bool baseSeen = false;
    QString base;
    QList<Announced> links;
};

QString attribute(const xmlChar** attributes, const char* name)
{
    for (const xmlChar** a = attributes; a && a[0]; a += 2) {
        if (std::strcmp(reinterpret_cast<const char*>(a[0]), name) == 0)
            return a[1] ? QString::fromUtf8(reinterpret_cast<const char*>(a[1])) : QString();
    }
    return {};
}

bool isAlternate(const QString& rel)
{
    const QStringList words = rel.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words.contains(QStringLiteral("alternate"), Qt::CaseInsensitive);
}

void seeLink(HeadLinks& head, const xmlChar** attributes)
{
    if (!isAlternate(attribute(attributes, "rel")))
        return;
    const QByteArray type = essence(attribute(attributes, "type").toUtf8());
    const QString href = attribute(attributes, "href").trimmed();
    for (const char* feedType : kFeedTypes) {
        if (type == feedType && !href.isEmpty()) {
            head.links.append({href, type == "application/json"});
            return;
        }
    }
}

// The parser implies a body at the first thing a head cannot hold, so its
// start is where the head ends, however the page is written.
void startElement(void* context, const xmlChar* name, const xmlChar** attributes)
{
    auto& head = *static_cast<HeadLinks*>(context);
    const char* element = reinterpret_cast<const char*>(name);
    if (head.bodyReached)
        return;
    if (std::strcmp(element, "body") == 0) {
        head.bodyReached = true;
        xmlStopParser(head.parser);
    } else if (std::strcmp(element, "base") == 0 && !head.baseSeen) {
        head.baseSeen = true;
        head.base = attribute(attributes, "href").trimmed();
    } else if (std::strcmp(element, "link") == 0) {
        seeLink(head, attributes);
    }
}

HeadLinks readHead(const QByteArray& utf8)
{
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = startElement;
    HeadLinks head;
    head.parser = htmlCreatePushParserCtxt(&sax, &head, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!head.parser)
        return head;
    // The text is UTF-8 already, whatever a <meta charset> claims.
    htmlCtxtUseOptions(head.parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                        HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    for (qsizetype at = 0; at < utf8.size() && !head.bodyReached; at += kChunkBytes) {
        const int size = int(qMin<qsizetype>(kChunkBytes, utf8.size() - at));
        htmlParseChunk(head.parser, utf8.constData() + at, size, 0);
    }
    if (!head.bodyReached)
        htmlParseChunk(head.parser, nullptr, 0, 1);
    if (head.parser->myDoc)
        xmlFreeDoc(head.parser->myDoc);
    htmlFreeParserCtxt(head.parser);
    head.parser = nullptr;
    return head;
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

QList<QUrl> AnnouncedFeeds(const QByteArray& page, const QByteArray& contentType, const QUrl& pageAddress)
{
    const HeadLinks head = readHead(DecodeFeed(page, contentType).toUtf8());
    const QUrl base = head.base.isEmpty() ? pageAddress : pageAddress.resolved(QUrl(head.base));
    QList<QUrl> feeds;
    for (const bool plainJson : {false, true}) {
        for (const Announced& link : head.links) {
            const QUrl url = base.resolved(QUrl(link.href));
            if (link.plainJson != plainJson || !isWeb(url) || feeds.contains(url))
                continue;
            if (feeds.size() == limits::kMaxAnnouncedFeeds)
                return feeds;
            feeds.append(url);
        }
    }
    return feeds;
}

}  // namespace vs
