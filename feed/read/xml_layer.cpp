/*
 * Decodes a field's XML layer by two walks that keep the same rules: DecodeXmlLayer builds the
 * text, DecodedWithPlaces lists its UTF-16 units with the offset each came from. Both take CDATA
 * content literally and leave references to appendReference, so a change to one walk has to be
 * made in the other too.
 */
#include "feed/read/xml_layer.h"

#include <utility>

namespace vs {

namespace {

void appendCodePoint(QString& out, char32_t code)
{
    // NUL, a surrogate or a number past Unicode cannot be a character.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD;
    out += QString::fromUcs4(&code, 1);
}

// The name between '&' and ';': true when it is a reference XML defines.
bool appendReference(QString& out, QStringView name)
{
    // Appends to out only once the whole name has proved valid; on false out is untouched, which
    // lets the callers write the '&' themselves.
    static const std::pair<const char16_t*, char16_t> kNamed[] = {
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& [n, c] : kNamed) {
        if (name == QStringView(n)) {
            out += QChar(c);
            return true;
        }
    }
    if (name.size() < 2 || name[0] != u'#')
        return false;
    // Only a small x marks hexadecimal, as in XML: "&#x41;" gives 'A', while "&#X41;" fails at the
    // digit 'X' and stays as written.
    const bool hex = name[1] == u'x';
    const QStringView digits = name.mid(hex ? 2 : 1);
    if (digits.isEmpty())
        return false;
    char32_t code = 0;  // at most eight digits: no overflow
    for (const QChar d : digits) {
        const int value = DigitValue(d, hex ? 16 : 10);
        if (value < 0)
            return false;
        code = code * (hex ? 16 : 10) + char32_t(value);
    }
    appendCodePoint(out, code);
    return true;
}

// Outside CDATA: the five XML entities and character references; anything
// else after '&' (a stray '&', an HTML name) stays as written for the HTML layer.
void appendDecoded(QString& out, QStringView text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype amp = text.indexOf(u'&', from);
        if (amp < 0) {
            out += text.mid(from);
            return;
        }
        out += text.mid(from, amp - from);
        // The ';' must be among the ten characters after '&', so a stray '&' costs no long search.
        // For "&amp;" semi is 3, and from moves on by 5, past the ';'.
        const qsizetype semi = text.mid(amp + 1, kLongestReference).indexOf(u';');
        if (semi > 0 && appendReference(out, text.mid(amp + 1, semi))) {
            from = amp + semi + 2;
        } else {
            out += u'&';
            from = amp + 1;
        }
    }
}

}  // namespace

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    // A letter is weighed against the base too: 'f' is 15, a digit in base 16 but -1 in base 10.
    return value < base ? value : -1;
}

QString DecodeXmlLayer(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(kCdataOpen, from);
        appendDecoded(out, QStringView(text).mid(from, open < 0 ? -1 : open - from));
        if (open < 0)
            break;
        const qsizetype inside = open + kCdataOpen.size();
        const qsizetype close = text.indexOf(kCdataClose, inside);
        // A field cut at its width can end inside its CDATA section.
        out += QStringView(text).mid(inside, close < 0 ? -1 : close - inside);
        if (close < 0)
            break;
        from = close + kCdataClose.size();
    }
    return out;
}

QList<Decoded> DecodedWithPlaces(QStringView text, qsizetype last)
{
    QList<Decoded> out;
    bool inCdata = false;
    // The limit is tested where a character starts, so a reference that begins at or before last
    // is decoded whole even when it ends after it.
    for (qsizetype i = 0; i < text.size() && i <= last;) {
        if (!inCdata && text.sliced(i).startsWith(kCdataOpen)) {
            inCdata = true;
            i += kCdataOpen.size();
        } else if (inCdata && text.sliced(i).startsWith(kCdataClose)) {
            inCdata = false;
            i += kCdataClose.size();
        } else if (!inCdata && text[i] == u'&') {
            const qsizetype semi = text.mid(i + 1, kLongestReference).indexOf(u';');
            QString reference;
            if (semi > 0 && appendReference(reference, text.mid(i + 1, semi))) {
                // A character beyond U+FFFF gives two entries, its surrogates, with the same
                // place: "&#x1F600;" at 5 yields two units from 5.
                for (const QChar c : reference)
                    out.append({c.unicode(), i});
                i += semi + 2;
            } else {
                out.append({u'&', i++});
            }
        } else {
            out.append({text[i].unicode(), i++});
        }
    }
    return out;
}

}  // namespace vs
