#include "feed/read/feed_overview.h"

#include "feed/limits.h"
#include "feed/read/present_text.h"
#include "feed/read/feed_items.h"
#include "feed/read/text_scan.h"

#include <QXmlStreamReader>

namespace vs {

namespace {

const QString kItemMark = QStringLiteral("<item>");
const QString kRdfNamespace = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kAtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");
const QString kAtom03Namespace = QStringLiteral("http://purl.org/atom/ns#");

enum class Root { None, Rss, Rdf, Atom };

QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// Namespaces are looked up by hand: the reader runs without namespace
// processing, so a prefix a sloppy feed never declared stops nothing.
Root rootOf(const QXmlStreamReader& reader)
{
    const QStringView qualified = reader.qualifiedName();
    const qsizetype colon = qualified.indexOf(u':');
    const QString declaration = colon < 0 ? QStringLiteral("xmlns")
                                          : QStringLiteral("xmlns:") + qualified.first(colon).toString();
    const QStringView space = reader.attributes().value(declaration);
    const QStringView local = localName(qualified);
    // RSS 2.0 has no namespace; a default one some writers add changes nothing.
    if (local == u"rss" && colon < 0)
        return Root::Rss;
    if (local == u"RDF" && space == kRdfNamespace)
        return Root::Rdf;
    if (local == u"feed" && (space == kAtomNamespace || space == kAtom03Namespace))
        return Root::Atom;
    return Root::None;
}

// The feed's own title sits right below an Atom root and in the channel of
// the others; a title inside anything else (an image, a text input) is not it.
bool isFeedTitle(Root root, int depth, bool inChannel, QStringView local)
{
    if (local != u"title")
        return false;
    return root == Root::Atom ? depth == 2 : depth == 3 && inChannel;
}

qsizetype skipPast(const QString& text, qsizetype from, QStringView end)
{
    const qsizetype found = text.indexOf(end, from);
    return found < 0 ? text.size() : found + end.size();
}

// Qt's reader compares each attribute of a tag with all before it, so the
// attributes of a start tag past limits::kMaxTagAttributes are blanked out
// (the self-closing '/' kept) in the copy it reads: every offset stays, and
// a root's first declarations, where its namespace is, are still read. One
// pass over the text, its comments, CDATA and processing instructions
// passed over.
void blankExcessAttributes(QString& text)
{
    for (qsizetype i = 0; (i = text.indexOf(u'<', i)) >= 0 && i + 1 < text.size();) {
        const QStringView rest = QStringView(text).sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = skipPast(text, i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = skipPast(text, i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = skipPast(text, i + 2, u"?>");
        } else {
            int values = 0;
            QChar quote;
            for (++i; i < text.size() && (!quote.isNull() || text[i] != u'>'); ++i) {
                const QChar c = text[i];
                const bool excess = values >= limits::kMaxTagAttributes;
                if (!quote.isNull() && c == quote) {
                    quote = QChar();
                    ++values;
                } else if (quote.isNull() && (c == u'"' || c == u'\'')) {
                    quote = c;
                }
                if (excess && !(c == u'/' && i + 1 < text.size() && text[i + 1] == u'>'))
                    text[i] = u' ';
            }
        }
    }
}

// The header's root and the title as written between its tags.
void readHeader(const QString& header, FeedOverview& out)
{
    // '&' stands for itself here, so no entity stops the reader; the title
    // is taken from the header as written, where PresentText decodes it.
    QString structure = header;
    structure.replace(u'&', u'_');
    blankExcessAttributes(structure);
    QXmlStreamReader reader(structure);
    reader.setNamespaceProcessing(false);
    Root root = Root::None;
    int depth = 0;
    bool inChannel = false;
    qsizetype titleStart = -1;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView local = localName(reader.qualifiedName());
            if (depth == 1) {
                root = rootOf(reader);
                out.isFeed = root != Root::None;
                if (!out.isFeed)
                    return;
            } else if (depth == 2 && local == u"channel") {
                inChannel = root != Root::Atom;
            } else if (titleStart < 0 && isFeedTitle(root, depth, inChannel, local)) {
                titleStart = reader.characterOffset();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (titleStart >= 0 && isFeedTitle(root, depth, inChannel, localName(reader.qualifiedName()))) {
                const qsizetype after = reader.characterOffset();
                const qsizetype endTag = after > titleStart ? header.lastIndexOf(u'<', after - 1) : titleStart;
                out.title = PresentText(header.mid(titleStart, qMax<qsizetype>(0, endTag - titleStart)));
                return;
            }
            if (--depth == 1)
                inChannel = false;
        } else if (reader.hasError()) {
            return;  // what was read stands: a header cut at its first item ends here
        }
    }
}

}  // namespace

FeedOverview OverviewOf(const QByteArray& bytes, const QByteArray& contentType, Cancelled cancelled,
                        const QUrl& feedAddress)
{
    const QString text = FeedTextOf(bytes, contentType, cancelled, feedAddress);
    FeedOverview out;
    const qsizetype firstItem = text.indexOf(kItemMark);
    readHeader(firstItem < 0 ? text : text.left(firstItem), out);
    if (out.isFeed)
        out.items = qMax(0, SegmentCount(text, kItemMark) - 1);
    return out;
}

FeedOverview HeaderOverview(const QString& header)
{
    FeedOverview out;
    readHeader(header, out);
    return out;
}

}  // namespace vs
