#include "feed/read/feed_decode.h"

#include "feed/read/encoding_labels.h"
#include "feed/read/item_start.h"
#include "feed/read/undeclared_encoding.h"
#include "feed/read/win1250.h"
#include "settings/settings_values.h"

#include <QStringDecoder>

#include <array>
#include <optional>

namespace vs {

namespace {

// Bytes A0..FF of ISO-8859-16, which the decoder does not know; below A0 it
// is Latin-1.
constexpr std::array<char16_t, 96> kIso885916 = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB,
    0x0179, 0x00AD, 0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A, 0x0170, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

// One encoding's decoder, kept for every piece of a feed; stateless, so a
// sequence cut off at a piece's end becomes U+FFFD.
class Decoder {
public:
    explicit Decoder(const QByteArray& encoding)
        : iso885916_(encoding.compare("ISO-8859-16", Qt::CaseInsensitive) == 0),
          userDefined_(encoding.compare("x-user-defined", Qt::CaseInsensitive) == 0)
    {
        if (!iso885916_ && !userDefined_)
            icu_ = QStringDecoder(encoding.constData(), QStringConverter::Flag::Stateless);
    }

    void append(QString& out, QByteArrayView bytes)
    {
        if (!iso885916_ && !userDefined_) {
            out += icu_(bytes);
            return;
        }
        out.reserve(out.size() + bytes.size());
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80)
                out += QChar(char16_t(b));
            else if (userDefined_)
                out += QChar(char16_t(0xF700 + b));  // the standard's private-use home for bytes 80..FF
            else
                out += QChar(b < 0xA0 ? char16_t(b) : kIso885916[b - 0xA0]);
        }
    }

private:
    bool iso885916_;
    bool userDefined_;
    QStringDecoder icu_;
};

QString decodeAs(const QByteArray& encoding, QByteArrayView bytes)
{
    QString out;
    Decoder(encoding).append(out, bytes);
    return out;
}

enum class Utf8 { Ascii, Valid, Invalid };

// What UTF-8 that a feed labels as a single-byte encoding holds: the
// letters of alphabets (Latin with its extension A, Romanian's comma
// letters, Vietnamese; Greek, Cyrillic, Hebrew, Arabic), the punctuation
// and symbols of the 2000s block, and emoji. A text in the label's own
// encoding reads as valid UTF-8 only by chance, and then as something
// else: the portal's "čšž" in ISO-8859-2 is E8 B9 BE, a Chinese character,
// and "ČŠ" is C8 A9, a letter of Latin extension B.
bool isPlausible(char32_t c)
{
    return (c >= 0xA0 && c <= 0x17F) || (c >= 0x218 && c <= 0x21B) || (c >= 0x370 && c <= 0x4FF)
        || (c >= 0x590 && c <= 0x6FF) || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x2000 && c <= 0x2BFF)
        || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F000 && c <= 0x1FAFF);
}

// As strict as the decoder (no overlong form, no surrogate, nothing past
// U+10FFFF), and Invalid for an implausible character.
Utf8 utf8Kind(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    bool ascii = true;
    qsizetype i = 0;
    const auto cont = [&](qsizetype at, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return at < n && s[at] >= lo && s[at] <= hi;
    };
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        ascii = false;
        char32_t c = 0;
        if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            c = char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF
                   && cont(i + 1, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) && cont(i + 2)) {
            c = char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4
                   && cont(i + 1, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) && cont(i + 2) && cont(i + 3)) {
            c = char32_t(b & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 | char32_t(s[i + 2] & 0x3F) << 6
                | (s[i + 3] & 0x3F);
            i += 4;
        }
        if (!isPlausible(c))
            return Utf8::Invalid;
    }
    return ascii ? Utf8::Ascii : Utf8::Valid;
}

// A feed labelled with a single-byte encoding whose bytes are UTF-8 is
// UTF-8. Feeds exist whose channel is in the label's encoding and whose
// items are UTF-8, pasted in from elsewhere: when the whole is not UTF-8,
// the header and each item are read on their own. Runs of pieces with the
// same verdict go to their decoder at once.
QString decodeLabelledSingleByte(const QByteArray& encoding, QByteArrayView bytes)
{
    const Utf8 whole = utf8Kind(bytes);
    if (whole == Utf8::Valid)
        return decodeAs("UTF-8", bytes);
    if (whole == Utf8::Ascii)
        return decodeAs(encoding, bytes);
    Decoder labelled(encoding);
    Decoder utf8("UTF-8");
    QString out;
    out.reserve(bytes.size());
    qsizetype runStart = 0;
    bool runIsUtf8 = false;
    qsizetype pieceStart = 0;
    const auto endPiece = [&](qsizetype end) {
        const bool isUtf8 = utf8Kind(bytes.sliced(pieceStart, end - pieceStart)) == Utf8::Valid;
        if (isUtf8 != runIsUtf8 && pieceStart > runStart) {
            (runIsUtf8 ? utf8 : labelled).append(out, bytes.sliced(runStart, pieceStart - runStart));
            runStart = pieceStart;
        }
        runIsUtf8 = isUtf8;
        pieceStart = end;
    };
    for (qsizetype at = bytes.indexOf('<'); at >= 0; at = bytes.indexOf('<', at + 1))
        if (at > pieceStart && ItemStartAt(bytes, at) != ItemStart::None)
            endPiece(at);
    endPiece(bytes.size());
    (runIsUtf8 ? utf8 : labelled).append(out, bytes.sliced(runStart));
    return out;
}

// The charset parameter of a Content-Type value, quotes removed.
QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const qsizetype eq = part.indexOf('=');
        if (eq > 0 && part.left(eq).trimmed().toLower() == "charset") {
            QByteArray value = part.mid(eq + 1).trimmed();
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return value.trimmed();
        }
    }
    return {};
}

// The encoding pseudo-attribute of a declaration at the very start.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    const QByteArray decl = bytes.left(end < 0 ? 256 : end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n' || decl[i] == '='))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl[i], i + 1);
    return close < 0 ? QByteArray() : decl.mid(i + 1, close - i - 1);
}

// UTF-16 without a byte-order mark shows itself by the NUL beside the
// ASCII of its first characters ("<\0?\0" or "\0<\0?"); empty when the
// bytes are plainly not UTF-16.
QByteArray utf16Order(QByteArrayView bytes)
{
    const QByteArrayView start = bytes.first(qMin<qsizetype>(bytes.size(), 4));
    if (!start.contains('\0'))
        return {};
    return start[0] == '\0' ? "UTF-16BE" : "UTF-16LE";
}

// UTF-8 whose writer cut a character in half here and there is still UTF-8:
// bytes of another encoding form a valid sequence only now and then, while
// in UTF-8 text the broken ones are the few (in Latin-1, Windows-1250 or
// -1251 text a letter is followed by a byte that may continue a sequence
// only in rare pairs, such as a capital before Ukrainian "і"). True when the
// valid sequences of two bytes or more outnumber the broken bytes four to one.
bool isMostlyUtf8(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    const auto cont = [&](qsizetype at, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return at < n && s[at] >= lo && s[at] <= hi;
    };
    qint64 valid = 0;
    qint64 broken = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = s[i];
        qsizetype length = 0;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF && cont(i + 1))
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF && cont(i + 1, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) && cont(i + 2))
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) && cont(i + 2)
                 && cont(i + 3))
            length = 4;
        if (length == 0) {
            ++broken;
            ++i;
        } else {
            valid += length > 1;
            i += length;
        }
    }
    return valid > 0 && valid >= 4 * broken;
}

}  // namespace

QString DecodeWin1250Repaired(const QByteArray& bytes)
{
    QString text = DecodeWin1250(bytes);
    text.replace(QChar(0x0105), QChar(0x0161));  // ą -> š
    text.replace(QChar(0x013E), QChar(0x017E));  // ľ -> ž
    text.replace(QChar(0x00AE), QChar(0x017D));  // ® -> Ž
    text.replace(QChar(0x00A9), QChar(0x0160));  // © -> Š
    return text;
}

bool IsPortalAddress(const QUrl& address)
{
    return address.isEmpty() || address.host().compare(PortalHost(), Qt::CaseInsensitive) == 0;
}

QString DecodeFeed(const QByteArray& bytes, const QByteArray& contentType, const QUrl& feedAddress)
{
    const QByteArrayView view(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeAs("UTF-8", view.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeAs("UTF-16LE", view.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeAs("UTF-16BE", view.sliced(2));
    for (const QByteArray& label : {charsetOf(contentType), declaredEncoding(bytes)}) {
        const QByteArray encoding = EncodingForLabel(label);
        if (encoding.isEmpty())
            continue;
        const EncodingKind kind = KindOfEncoding(encoding).value_or(EncodingKind::MultiByte);
        if (kind == EncodingKind::Utf16) {
            // A label of UTF-16 on bytes that are plainly not is no label.
            const QByteArray order = utf16Order(view);
            if (order.isEmpty())
                continue;
            return decodeAs(order, view);
        }
        if (kind == EncodingKind::SingleByte)
            return decodeLabelledSingleByte(encoding, view);
        return decodeAs(encoding, view);
    }
    if (const QByteArray order = utf16Order(view); !order.isEmpty())
        return decodeAs(order, view);
    if (isMostlyUtf8(view))
        return decodeAs("UTF-8", view);
    if (!IsPortalAddress(feedAddress)) {
        const QByteArray encoding = UndeclaredEncoding(view);
        const std::optional<EncodingKind> kind = KindOfEncoding(encoding);
        if (kind == EncodingKind::SingleByte)
            return decodeLabelledSingleByte(encoding, view);
        if (kind)
            return decodeAs(encoding, view);
    }
    return DecodeWin1250Repaired(bytes);
}

}  // namespace vs
