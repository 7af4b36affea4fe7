#include "feed/read/item_pictures.h"

#include "feed/read/start_tag.h"
#include "feed/read/xml_text.h"

#include <QList>
#include <QRegularExpression>


namespace vs {

namespace {

// Pictures that count readers or sell something, by where they live: the
// only signs a feed gives of them when it leaves out their 1x1 size.
// FeedBurner's per-item counter (~r) and share buttons (~ff), the
// WordPress.com stats pixel, the advertisements of DoubleClick and of
// Pheedo (a network for feeds, whose share buttons open every item of the
// feeds it served), and the path names counting pixels go by elsewhere.
const char16_t* const kCountersAndAdverts[] = {
    u"feeds.feedburner.com/~r/", u"feeds.feedburner.com/~ff/", u"pixel.wp.com", u"stats.wordpress.com",
    u"doubleclick.net",          u"pheedo.com/",               u"/pixel.",      u"/beacon",
};

bool isPictureName(const QString& address)
{
    static const QRegularExpression picture(QStringLiteral("\\.(jpe?g|png|gif|webp)(?:[?#]|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return picture.match(UnescapedXml(address).trimmed()).hasMatch();
}

// "1", "0px", " 1 ": a size that shows no picture.
bool isTiny(const QString& size)
{
    if (size.isEmpty())
        return false;
    const QString s = QString(size).remove(QStringLiteral("px"), Qt::CaseInsensitive).trimmed();
    return s == u"0" || s == u"1";
}

struct Candidate {
    QStringView url;
    double width = 0;    // w descriptor, 0 for none
    double density = 1;  // x descriptor, 1 for none
};

// The candidates of a srcset as HTML parses them: an address, then its
// descriptors up to a comma outside parentheses.
QList<Candidate> candidatesOf(QStringView s)
{
    QList<Candidate> out;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i].isSpace() || s[i] == u','))
            ++i;
        const qsizetype urlStart = i;
        while (i < s.size() && !s[i].isSpace())
            ++i;
        QStringView url = s.sliced(urlStart, i - urlStart);
        if (url.isEmpty())
            break;
        QStringView descriptors;
        if (url.endsWith(u',')) {
            while (url.endsWith(u','))
                url.chop(1);
        } else {
            const qsizetype from = i;
            int depth = 0;
            while (i < s.size() && (s[i] != u',' || depth > 0)) {
                depth += s[i] == u'(' ? 1 : s[i] == u')' ? -1 : 0;
                ++i;
            }
            descriptors = s.sliced(from, i - from);
        }
        Candidate c{url};
        bool ok = true;
        for (const QStringView d : descriptors.split(u' ', Qt::SkipEmptyParts)) {
            bool number = false;
            const double value = d.chopped(1).toDouble(&number);
            if (!number || value <= 0)
                ok = false;
            else if (d.endsWith(u'w'))
                c.width = value;
            else if (d.endsWith(u'x'))
                c.density = value;
            else if (!d.endsWith(u'h'))
                ok = false;
        }
        if (ok && !url.isEmpty())
            out << c;
    }
    return out;
}

}  // namespace

bool IsCounterOrAdvert(QStringView address)
{
    // Folded once, so each name is a plain search.
    const QString folded = address.toString().toLower();
    for (const char16_t* known : kCountersAndAdverts)
        if (folded.contains(QStringView(known)))
            return true;
    return false;
}

bool IsPicture(const QString& address, const QString& type, const QString& medium, const QString& width,
               const QString& height)
{
    const QString t = type.trimmed().toLower();
    const QString m = medium.trimmed().toLower();
    if (address.trimmed().isEmpty() || t.startsWith(u"audio/") || t.startsWith(u"video/") || m == u"audio"
        || m == u"video" || isTiny(width) || isTiny(height) || IsCounterOrAdvert(address))
        return false;
    return t.startsWith(u"image/") || m == u"image" || isPictureName(address);
}

QString FromSrcset(QStringView srcset, const PictureFrame& frame)
{
    const QList<Candidate> all = candidatesOf(srcset);
    bool byWidth = false;
    for (const Candidate& c : all)
        byWidth = byWidth || c.width > 0;
    const double limit = byWidth ? frame.width * frame.ratio : frame.ratio;
    const Candidate* fits = nullptr;      // the largest within the limit
    const Candidate* smallest = nullptr;  // else the least past it
    for (const Candidate& c : all) {
        if (byWidth && c.width <= 0)
            continue;  // a width set with a density among it: the widths say more
        const double size = byWidth ? c.width : c.density;
        const auto sizeOf = [byWidth](const Candidate* p) { return byWidth ? p->width : p->density; };
        if (size <= limit && (!fits || size > sizeOf(fits)))
            fits = &c;
        if (!smallest || size < sizeOf(smallest))
            smallest = &c;
    }
    const Candidate* chosen = fits ? fits : smallest;
    return chosen ? chosen->url.toString() : QString();
}

QString FirstPictureInHtml(const QString& html, const PictureFrame& frame)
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
        const auto attribute = [&tag](const char* name) {
            return RawAttribute(tag, QLatin1StringView(name), Qt::CaseInsensitive);
        };
        QString src = FromSrcset(attribute("srcset"), frame);
        if (src.trimmed().isEmpty())
            src = attribute("src");
        const bool pixel = isTiny(attribute("width")) || isTiny(attribute("height")) || IsCounterOrAdvert(src);
        if (!src.trimmed().isEmpty() && !pixel && !src.trimmed().startsWith(u"data:", Qt::CaseInsensitive))
            return src;
    }
    return {};
}

}  // namespace vs
