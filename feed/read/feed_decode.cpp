#include "feed/read/feed_decode.h"

#include "feed/limits.h"
#include "feed/read/item_start.h"
#include "feed/read/win1250.h"
#include "settings/settings_values.h"

#include <QList>
#include <QStringDecoder>

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>

namespace vs {

namespace {

// How an encoding's bytes relate to ASCII and UTF-8: a feed labelled with a
// single-byte encoding may hold UTF-8 all the same, and one labelled UTF-16
// may be nothing of the kind.
enum class Kind { Utf8, Utf16, SingleByte, MultiByte };

struct Encoding {
    const char* name;  // as the decoder knows it
    Kind kind;
    const char* labels;  // blank separated, lower case
};

// Every encoding and label browsers read (the WHATWG Encoding Standard),
// each under the name the decoder knows it by. Where the standard reads one
// encoding as another, so does the table: Latin-1 and ASCII are
// windows-1252, ISO-8859-9 is windows-1254, EUC-KR is windows-949, GBK is
// GB18030. The standard maps the 7-bit ISO-2022-KR and -CN and HZ to a
// "replacement" that shows nothing, to keep scripts out of web pages; a card
// runs no script, so they are read as what they are.
constexpr Encoding kEncodings[] = {
    {"UTF-8", Kind::Utf8, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", Kind::SingleByte, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", Kind::SingleByte,
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", Kind::SingleByte,
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", Kind::SingleByte,
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", Kind::SingleByte,
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", Kind::SingleByte,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", Kind::SingleByte,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    // ISO-8859-8-I differs only in the order the text is shown in.
    {"ISO-8859-8", Kind::SingleByte,
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", Kind::SingleByte, "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", Kind::SingleByte, "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", Kind::SingleByte, "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", Kind::SingleByte, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", Kind::SingleByte, "iso-8859-16"},
    {"KOI8-R", Kind::SingleByte, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", Kind::SingleByte, "koi8-ru koi8-u"},
    {"macintosh", Kind::SingleByte, "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", Kind::SingleByte, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", Kind::SingleByte, "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", Kind::SingleByte, "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", Kind::SingleByte,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", Kind::SingleByte, "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", Kind::SingleByte,
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", Kind::SingleByte, "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", Kind::SingleByte, "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", Kind::SingleByte, "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", Kind::SingleByte, "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", Kind::SingleByte, "x-mac-cyrillic x-mac-ukrainian"},
    {"GB18030", Kind::MultiByte,
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk gb18030"},
    // The standard's Big5 holds the Hong Kong supplement.
    {"Big5-HKSCS", Kind::MultiByte, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", Kind::MultiByte, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", Kind::MultiByte, "csiso2022jp iso-2022-jp"},
    {"windows-31j", Kind::MultiByte, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"windows-949", Kind::MultiByte,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"ISO-2022-KR", Kind::MultiByte, "csiso2022kr iso-2022-kr"},
    {"ISO-2022-CN", Kind::MultiByte, "iso-2022-cn iso-2022-cn-ext"},
    {"HZ-GB-2312", Kind::MultiByte, "hz-gb-2312"},
    {"UTF-16BE", Kind::Utf16, "unicodefffe utf-16be"},
    {"UTF-16LE", Kind::Utf16, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", Kind::SingleByte, "x-user-defined"},
};

const Encoding* encodingNamed(QByteArrayView name)
{
    for (const Encoding& e : kEncodings)
        if (name.compare(QByteArrayView(e.name), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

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

}  // namespace

QByteArray EncodingForLabel(const QByteArray& label)
{
    const QByteArray key = label.trimmed().toLower();
    if (key.isEmpty())
        return {};
    for (const Encoding& e : kEncodings) {
        if (QByteArray::fromRawData(e.labels, qsizetype(qstrlen(e.labels))).split(' ').contains(key))
            return e.name;
    }
    // Beyond the standard: whatever other name the decoder knows.
    return QStringDecoder(key.constData()).isValid() ? key : QByteArray();
}

QString DecodeWin1250Repaired(const QByteArray& bytes)
{
    QString text = DecodeWin1250(bytes);
    text.replace(QChar(0x0105), QChar(0x0161));  // ą -> š
    text.replace(QChar(0x013E), QChar(0x017E));  // ľ -> ž
    text.replace(QChar(0x00AE), QChar(0x017D));  // ® -> Ž
    text.replace(QChar(0x00A9), QChar(0x0160));  // © -> Š
    return text;
}

namespace {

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

// The language a feed gives itself near its start: <language>, <dc:language>
// or the root's xml:lang, lower case; empty when it gives none.
QByteArray declaredLanguage(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min(bytes.size(), limits::kEncodingDetectionBytes));
    for (const QByteArrayView open : {QByteArrayView("<language>"), QByteArrayView("<dc:language>")}) {
        const qsizetype at = head.indexOf(open);
        const qsizetype end = at < 0 ? -1 : head.indexOf('<', at + open.size());
        if (end >= 0)
            return head.sliced(at + open.size(), end - at - open.size()).trimmed().toByteArray().toLower();
    }
    const qsizetype at = head.indexOf("xml:lang=");
    if (at >= 0 && at + 10 < head.size()) {
        const qsizetype close = head.indexOf(head[at + 9], at + 10);
        if (close > 0)
            return head.sliced(at + 10, close - at - 10).trimmed().toByteArray().toLower();
    }
    return {};
}

// The encodings a language was written in before UTF-8, the usual first,
// under the names the decoder knows them by (EncodingForLabel's).
struct LanguageEncodings {
    const char* languages;  // primary subtags, blank separated
    const char* encodings;
};

constexpr LanguageEncodings kLanguageEncodings[] = {
    {"af br ca cy da de en es eu fi fo fr ga gd gl id is it lb ms nl nb nn no oc pt sq sv sw wa",
     "windows-1252 ISO-8859-15"},
    {"bs cs hr hu pl ro sk sl", "windows-1250 ISO-8859-2 ISO-8859-16"},
    {"be bg kk mk ru sr uk", "windows-1251 KOI8-R KOI8-U ISO-8859-5 IBM866"},
    {"el", "windows-1253 ISO-8859-7"},
    {"az ku tr", "windows-1254"},
    {"he yi", "windows-1255 ISO-8859-8"},
    {"ar fa ur", "windows-1256 ISO-8859-6"},
    {"et lt lv", "windows-1257 ISO-8859-13 ISO-8859-4"},
    {"vi", "windows-1258"},
    {"th", "windows-874"},
    {"ja", "windows-31j EUC-JP ISO-2022-JP"},
    {"ko", "windows-949 ISO-2022-KR"},
    {"zh", "GB18030 Big5-HKSCS"},
};

QList<QByteArray> encodingsOfLanguage(const QByteArray& language)
{
    const QByteArray primary = language.left(language.indexOf('-') < 0 ? language.indexOf('_') : language.indexOf('-'));
    const QByteArray tag = primary.isEmpty() ? language : primary;
    for (const LanguageEncodings& l : kLanguageEncodings) {
        if (!QByteArray(l.languages).split(' ').contains(tag))
            continue;
        QList<QByteArray> encodings = QByteArray(l.encodings).split(' ');
        // Chinese as written in Taiwan and Hong Kong is Big5.
        if (tag == "zh" && (language.contains("tw") || language.contains("hk") || language.contains("hant")))
            std::reverse(encodings.begin(), encodings.end());
        return encodings;
    }
    return {};
}

struct Guess {
    QByteArray encoding;  // as the decoder knows it
    int confidence;       // 0 to 100
};

// ICU's confidence from which its first guess stands without the feed's
// language: its Latin-1 and Central European guesses on a few kilobytes of
// real text come at 30 to 60, on text too short to tell at 10 or below.
constexpr int kFairlySure = 20;

// ICU's guesses, likeliest first: only the 8-bit and multi-byte encodings,
// as a feed of UTF-8 or UTF-16 has been recognised before this is asked.
QList<Guess> detectedEncodings(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    QList<Guess> guesses;
    if (U_FAILURE(status))
        return guesses;
    // Markup tells nothing of the text's encoding.
    ucsdet_enableInputFilter(detector, true);
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), limits::kEncodingDetectionBytes));
    ucsdet_setText(detector, sample.data(), int32_t(sample.size()), &status);
    int32_t found = 0;
    const UCharsetMatch** matches = U_SUCCESS(status) ? ucsdet_detectAll(detector, &found, &status) : nullptr;
    for (int32_t i = 0; matches && i < found; ++i) {
        const char* name = ucsdet_getName(matches[i], &status);
        const QByteArray encoding = U_SUCCESS(status) && name ? EncodingForLabel(name) : QByteArray();
        const Encoding* known = encodingNamed(encoding);
        if (known && (known->kind == Kind::SingleByte || known->kind == Kind::MultiByte))
            guesses.append({encoding, ucsdet_getConfidence(matches[i], &status)});
    }
    ucsdet_close(detector);
    return guesses;
}

// A feed that is not the portal's and says nothing of its encoding: ICU's
// guess, as the feed's language has it. The likeliest guess of one of the
// language's own encodings; else the language's usual one; without a
// language, ICU's likeliest when it is fairly sure, else the portal's.
QByteArray undeclaredEncoding(QByteArrayView bytes)
{
    const QList<QByteArray> ofLanguage = encodingsOfLanguage(declaredLanguage(bytes));
    const QList<Guess> guesses = detectedEncodings(bytes);
    for (const Guess& g : guesses)
        if (ofLanguage.contains(g.encoding))
            return g.encoding;
    if (!ofLanguage.isEmpty())
        return ofLanguage.first();
    if (!guesses.isEmpty() && guesses.first().confidence >= kFairlySure)
        return guesses.first().encoding;
    return {};
}

}  // namespace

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
        const Encoding* known = encodingNamed(encoding);
        const Kind kind = known ? known->kind : Kind::MultiByte;
        if (kind == Kind::Utf16) {
            // A label of UTF-16 on bytes that are plainly not is no label.
            const QByteArray order = utf16Order(view);
            if (order.isEmpty())
                continue;
            return decodeAs(order, view);
        }
        if (kind == Kind::SingleByte)
            return decodeLabelledSingleByte(encoding, view);
        return decodeAs(encoding, view);
    }
    if (const QByteArray order = utf16Order(view); !order.isEmpty())
        return decodeAs(order, view);
    if (isMostlyUtf8(view))
        return decodeAs("UTF-8", view);
    if (!IsPortalAddress(feedAddress)) {
        const QByteArray encoding = undeclaredEncoding(view);
        const Encoding* known = encodingNamed(encoding);
        if (known && known->kind == Kind::SingleByte)
            return decodeLabelledSingleByte(encoding, view);
        if (known)
            return decodeAs(encoding, view);
    }
    return DecodeWin1250Repaired(bytes);
}

}  // namespace vs
