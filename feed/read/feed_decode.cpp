#include "feed/read/feed_decode.h"

#include "feed/read/win1250.h"

#include <QList>
#include <QStringDecoder>

#include <utility>

namespace vs {

namespace {

// Where browsers read a label otherwise than the encoding's own name, or the
// decoder would not know the label: each encoding with its labels, blank
// separated. Every other label goes to the decoder as it is.
const std::pair<const char*, const char*> kLabels[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf8 x-unicode20utf8"},
    {"windows-1252", "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
                     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii x-cp1252"},
    {"windows-1254", "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 "
                     "l5 latin5 x-cp1254"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620"},
    {"windows-1250", "cp1250 x-cp1250"},
    {"windows-1251", "cp1251 x-cp1251"},
    {"GB18030", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"Big5", "big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"windows-949", "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601"},
    {"windows-31j", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis x-sjis"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"UTF-16BE", "unicodefffe utf-16be"},
};

QString decodeAs(const QByteArray& encoding, QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end becomes U+FFFD too.
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    return decoder(bytes);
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

}  // namespace

QByteArray EncodingForLabel(const QByteArray& label)
{
    const QByteArray key = label.trimmed().toLower();
    if (key.isEmpty())
        return {};
    for (const auto& [encoding, labels] : kLabels) {
        if (key == QByteArray(encoding).toLower() || QByteArray(labels).split(' ').contains(key))
            return encoding;
    }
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

QString DecodeFeed(const QByteArray& bytes, const QByteArray& contentType)
{
    const QByteArrayView view(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeAs("UTF-8", view.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeAs("UTF-16LE", view.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeAs("UTF-16BE", view.sliced(2));
    if (const QByteArray byHeader = EncodingForLabel(charsetOf(contentType)); !byHeader.isEmpty())
        return decodeAs(byHeader, view);
    if (QByteArray byDeclaration = EncodingForLabel(declaredEncoding(bytes)); !byDeclaration.isEmpty()) {
        // A declaration read as ASCII is no UTF-16 text, whatever it says.
        if (byDeclaration.startsWith("UTF-16"))
            byDeclaration = "UTF-8";
        return decodeAs(byDeclaration, view);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8(view);
    return utf8.hasError() ? DecodeWin1250Repaired(bytes) : asUtf8;
}

}  // namespace vs
