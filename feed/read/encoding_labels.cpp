#include "feed/read/encoding_labels.h"

#include <QList>
#include <QStringDecoder>

namespace vs {

namespace {

struct Encoding {
    const char* name;  // as the decoder knows it
    EncodingKind kind;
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
    {"UTF-8", EncodingKind::Utf8, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", EncodingKind::SingleByte, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", EncodingKind::SingleByte,
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", EncodingKind::SingleByte,
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", EncodingKind::SingleByte,
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", EncodingKind::SingleByte,
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", EncodingKind::SingleByte,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", EncodingKind::SingleByte,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    // ISO-8859-8-I differs only in the order the text is shown in.
    {"ISO-8859-8", EncodingKind::SingleByte,
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", EncodingKind::SingleByte, "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", EncodingKind::SingleByte, "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", EncodingKind::SingleByte, "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", EncodingKind::SingleByte, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", EncodingKind::SingleByte, "iso-8859-16"},
    {"KOI8-R", EncodingKind::SingleByte, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", EncodingKind::SingleByte, "koi8-ru koi8-u"},
    {"macintosh", EncodingKind::SingleByte, "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", EncodingKind::SingleByte, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", EncodingKind::SingleByte, "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", EncodingKind::SingleByte, "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", EncodingKind::SingleByte,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", EncodingKind::SingleByte, "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", EncodingKind::SingleByte,
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", EncodingKind::SingleByte, "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", EncodingKind::SingleByte, "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", EncodingKind::SingleByte, "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", EncodingKind::SingleByte, "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", EncodingKind::SingleByte, "x-mac-cyrillic x-mac-ukrainian"},
    {"GB18030", EncodingKind::MultiByte,
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk gb18030"},
    // The standard's Big5 holds the Hong Kong supplement.
    {"Big5-HKSCS", EncodingKind::MultiByte, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", EncodingKind::MultiByte, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", EncodingKind::MultiByte, "csiso2022jp iso-2022-jp"},
    {"windows-31j", EncodingKind::MultiByte, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"windows-949", EncodingKind::MultiByte,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"ISO-2022-KR", EncodingKind::MultiByte, "csiso2022kr iso-2022-kr"},
    {"ISO-2022-CN", EncodingKind::MultiByte, "iso-2022-cn iso-2022-cn-ext"},
    {"HZ-GB-2312", EncodingKind::MultiByte, "hz-gb-2312"},
    {"UTF-16BE", EncodingKind::Utf16, "unicodefffe utf-16be"},
    {"UTF-16LE", EncodingKind::Utf16, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", EncodingKind::SingleByte, "x-user-defined"},
};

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

std::optional<EncodingKind> KindOfEncoding(QByteArrayView encoding)
{
    for (const Encoding& e : kEncodings)
        if (encoding.compare(QByteArrayView(e.name), Qt::CaseInsensitive) == 0)
            return e.kind;
    return std::nullopt;
}

}  // namespace vs
