/*
 * Decodes addresses written in a feed and makes relative ones absolute. ResolvedAddress uses the
 * decoded form to judge and resolve an address, but gives back the original spelling whenever
 * there is nothing to resolve.
 */
#include "feed/read/xml_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringView>

namespace vs {

QString UnescapedXml(const QString& asWritten)
{
    QString text = asWritten;
    // With the markers gone first, references inside CDATA are decoded as well, unlike in
    // DecodeXmlLayer.
    text.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
    if (!text.contains(u'&'))
        return text;
    static const QRegularExpression ref(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|apos);"));
    QString out;
    qsizetype from = 0;
    // One pass over the text, so decoded output is not read again: "&amp;lt;" becomes "&lt;", not
    // '<'.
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
    // A ':' counts only directly after the leading run of scheme characters: "a/b:c" stops at '/'
    // and is relative.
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
    // Catches a scheme hasScheme cannot see because it is written with references, such as
    // "http&#58;//host/a.jpg".
    if (!url.isRelative())
        return address;
    // The result is built from the decoded text, so a "&amp;" in the address comes back as a bare
    // '&'.
    return base.resolved(url).toString();
}

}  // namespace vs
