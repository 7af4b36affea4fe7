/*
 * Keeps a stack of start tags while walking the header, then folds the ones left open, root first,
 * into the base address and namespaces that the items inherit.
 */
#include "feed/read/feed_header.h"

#include "feed/read/xml_text.h"

#include <QList>
#include <QXmlStreamReader>

namespace vs {

QUrl XmlBaseOf(QStringView tag, const QUrl& around)
{
    if (!tag.contains(u"xml:base"))
        return around;
    const QString base = RawAttribute(tag, QLatin1StringView("xml:base"));
    // A relative value builds on the base around it: "b/" inside a base ending in "/a/" gives
    // "/a/b/".
    return base.isEmpty() ? around : around.resolved(QUrl(UnescapedXml(base).trimmed()));
}

FeedContext ReadFeedHeader(const QString& header, const QUrl& feedAddress, Cancelled cancelled)
{
    // Only the start tags of the elements still open at the header's end
    // are looked into, once the whole header is read.
    const LenientXml xml = ReadableXml(header, limits::kMaxItemDepth, cancelled);
    QXmlStreamReader reader(xml.text);
    reader.setNamespaceProcessing(false);
    QList<QStringView> open;
    qsizetype bare = 0;
    for (int tokens = 1; !reader.atEnd(); ++tokens) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            open.append(xml.startTag(header, reader.characterOffset(), bare));
        } else if (token == QXmlStreamReader::EndElement) {
            // An end tag with nothing open is ignored, since removeLast needs a non-empty list.
            if (!open.isEmpty())
                open.removeLast();
        } else if (reader.hasError()) {
            // The usual way out: a header cut before its first item never closes its root, so the
            // reader ends in an error with the wanted tags still open.
            break;
        }
        if (cancelled && tokens % 1024 == 0 && cancelled())
            break;
    }
    FeedContext context;
    context.base = feedAddress;
    // Outermost first, because each xml:base resolves against its parent's result.
    for (const QStringView tag : open) {
        context.base = XmlBaseOf(tag, context.base);
        ForEachDeclarationOf(tag, [&context](QStringView prefix, QStringView uri) {
            context.namespaces.insert(prefix.toString(), VocabularyOf(uri));
        });
    }
    return context;
}

QUrl FeedBase(const QString& header, const QUrl& feedAddress) { return ReadFeedHeader(header, feedAddress).base; }

}  // namespace vs
