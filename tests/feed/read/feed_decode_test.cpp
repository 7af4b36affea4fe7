#include "feed/read/encoding_labels.h"
#include "feed/read/feed_decode.h"
#include "settings/settings_values.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace vs {
namespace {

const QByteArray kDeclared2 = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>";

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QByteArray contentType;
    QString text;
};

// "čšž" in each encoding the cases use.
const QByteArray kUtf8 = "\xC4\x8D\xC5\xA1\xC5\xBE";
const QByteArray kLatin2 = "\xE8\xB9\xBE";
const QString kSlovene = QString::fromUtf8("čšž");

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeFeedTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFeedTable, GivesTheTextTheFeedDeclares)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeFeed(c.bytes, c.contentType), c.text);
}

const DecodeCase kDecodeCases[] = {
    // A byte-order mark wins over the header and the declaration, and is dropped.
    {"Utf8Bom", "\xEF\xBB\xBF" + kDeclared2 + kUtf8, "text/xml; charset=iso-8859-2",
     QString::fromLatin1(kDeclared2) + kSlovene},
    {"Utf16LeBom", QByteArray("\xFF\xFE<\0a\0\x0D\x01", 8), {}, QString::fromUtf8("<ač")},
    {"Utf16BeBom", QByteArray("\xFE\xFF\0<\0a\x01\x0D", 8), {}, QString::fromUtf8("<ač")},
    // The header's charset wins over the declaration; quotes and case are the server's.
    {"HeaderOverDeclaration", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + kUtf8,
     "application/rss+xml; charset=\"UTF-8\"", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + kSlovene},
    {"HeaderWithoutCharsetFallsToDeclaration", kDeclared2 + kLatin2, "text/xml",
     QString::fromLatin1(kDeclared2) + kSlovene},
    {"DeclarationIso88592", kDeclared2 + kLatin2, {}, QString::fromLatin1(kDeclared2) + kSlovene},
    {"DeclarationSingleQuotesWindows1251", "<?xml version='1.0' encoding='windows-1251'?>\xC4\xE0",
     {}, QString::fromUtf8("<?xml version='1.0' encoding='windows-1251'?>Да")},
    // Browsers read Latin-1 and ASCII labels as windows-1252: 0x80 is the euro sign.
    {"Latin1IsWindows1252", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\x80\xE9", {},
     QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>€é")},
    {"UsAsciiIsWindows1252", "\x80", "text/xml; charset=us-ascii", QString::fromUtf8("€")},
    // A declaration readable as ASCII is no UTF-16 text.
    {"DeclaredUtf16WithoutBomIsUtf8", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kUtf8, {},
     "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kSlovene},
    // An unknown label counts as none.
    {"UnknownLabelCountsAsNone", "<?xml version=\"1.0\" encoding=\"x-nonsense\"?>" + kUtf8, "text/xml; charset=bogus",
     "<?xml version=\"1.0\" encoding=\"x-nonsense\"?>" + kSlovene},
    // Nothing declared: valid UTF-8 is UTF-8 ...
    {"UndeclaredValidUtf8", "<rss>" + kUtf8, {}, "<rss>" + kSlovene},
    // ... and anything else Windows-1250 with the four letters repaired.
    {"UndeclaredLatin2Repaired", "\xB9\xBE\xAE\xA9\xE8\xC8", {}, QString::fromUtf8("šžŽŠčČ")},
    // Bad sequences in a declared encoding become U+FFFD, the rest stays.
    {"DeclaredUtf8WithBadBytes", "<?xml version=\"1.0\" encoding=\"utf-8\"?>a\xFF\xC4z", {},
     QString::fromUtf8("<?xml version=\"1.0\" encoding=\"utf-8\"?>a\uFFFD\uFFFDz")},
    {"TruncatedUtf16", QByteArray("\xFF\xFE<\0a", 5), {}, QString::fromUtf8("<\uFFFD")},
    {"Empty", {}, {}, QString()},
    // Labels feeds get wrong. UTF-16 in the header on bytes without a NUL is
    // no label: the declaration after it speaks.
    {"HeaderUtf16OnUtf8Bytes", "<rss>" + kUtf8, "text/xml; charset=utf-16", "<rss>" + kSlovene},
    {"HeaderUtf16OnBytesOfTheDeclaration", kDeclared2 + kLatin2, "text/xml; charset=UTF-16",
     QString::fromLatin1(kDeclared2) + kSlovene},
    // UTF-16 without a mark shows itself by its NULs, labelled or not.
    {"Utf16BeWithoutMark", QByteArray("\0<\x01\x0D", 4), "text/xml; charset=utf-16", QString::fromUtf8("<č")},
    {"UndeclaredUtf16LeWithoutMark", QByteArray("<\0\x0D\x01", 4), {}, QString::fromUtf8("<č")},
    // UTF-8 under a single-byte label, in part or whole.
    {"Latin1LabelUtf8Whole", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\xE2\x80\x9E" + kUtf8, {},
     QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>„čšž")},
    {"Latin1HeaderUtf8Emoji", "x\xF0\x9F\x98\x80", "text/xml; charset=latin1", QString::fromUtf8("x😀")},
    {"Latin1ChannelUtf8Items", "<channel>\xE9<item>" + kUtf8 + "</item><item>\xE9</item><entry>" + kUtf8,
     "text/xml; charset=iso-8859-1",
     QString::fromUtf8("<channel>é<item>čšž</item><item>é</item><entry>čšž")},
    {"Latin2ChannelUtf8PrefixedEntry", "<t>\xE8</t><atom:entry>\xC5\xA1</atom:entry>", "text/xml; charset=latin2",
     QString::fromUtf8("<t>č</t><atom:entry>š</atom:entry>")},
    // Bytes of the label's own encoding that read as valid UTF-8 by chance:
    // the portal's čšž is a Chinese character in UTF-8, ČŠ a letter nobody
    // writes; both stay ISO-8859-2.
    {"Latin2LettersThatAreValidUtf8", kDeclared2 + kLatin2 + "<item>\xC8\xA9", {},
     QString::fromLatin1(kDeclared2) + QString::fromUtf8("čšž<item>ČŠ")},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeFeedTable, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodingForLabel, FollowsTheLabelsBrowsersUse)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {" Latin1 ", "windows-1252"}, {"ISO-8859-9", "windows-1254"}, {"tis-620", "windows-874"},
        {"gb2312", "GB18030"},        {"shift_jis", "windows-31j"},   {"euc-kr", "windows-949"},
        {"utf8", "UTF-8"},            {"UTF-8", "UTF-8"},             {"x-cp1250", "windows-1250"},
        {"koi8-r", "KOI8-R"},         {"koi8-ru", "KOI8-U"},          {"logical", "ISO-8859-8"},
        {"x-mac-ukrainian", "x-mac-cyrillic"}, {"big5", "Big5-HKSCS"},
        {"", ""},                     {"no-such-thing", ""},
    };
    for (const auto& [label, encoding] : cases)
        EXPECT_EQ(EncodingForLabel(label), encoding) << label.constData();
}

// Every encoding of the WHATWG Encoding Standard, declared by one of its
// labels, gives its own characters: bytes that only it reads so.
TEST(DecodeFeed, EveryEncodingBrowsersReadDecodes)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* text;
    };
    const Case cases[] = {
        {"utf-8", "\xC4\x8D", "č"},
        {"ibm866", "\x80\xE0", "Ар"},
        {"iso-8859-2", "\xB9\xE8", "šč"},
        {"iso-8859-3", "\xA1\xBB", "Ħğ"},
        {"iso-8859-4", "\xA2\xBD", "ĸŊ"},
        {"iso-8859-5", "\xB0\xD0", "Аа"},
        {"iso-8859-6", "\xC7\xE4", "ال"},
        {"iso-8859-7", "\xC1\xE1", "Αα"},
        {"iso-8859-8", "\xE0\xFA", "את"},
        {"iso-8859-8-i", "\xE0", "א"},
        {"iso-8859-10", "\xA1\xBF", "Ąŋ"},
        {"iso-8859-13", "\xD0\xF0", "Šš"},
        {"iso-8859-14", "\xA1\xFF", "Ḃÿ"},
        {"iso-8859-15", "\xA4\xBC", "€Œ"},
        {"iso-8859-16", "\xAA\xFE", "Șț"},
        {"koi8-r", "\xF0\xD2", "Пр"},
        {"koi8-u", "\xA4\xB6", "єІ"},
        {"macintosh", "\x80\xA5", "Ä•"},
        {"windows-874", "\xA1\xE0", "กเ"},
        {"windows-1250", "\x8A\x9E", "Šž"},
        {"windows-1251", "\xC4\xE0", "Да"},
        {"windows-1252", "\x80\x9C", "€œ"},
        {"windows-1253", "\xC1\xA2", "ΑΆ"},
        {"iso-8859-9", "\xD0\xFD", "Ğı"},
        {"windows-1255", "\xE0\xA4", "א₪"},
        {"windows-1256", "\xC7\x81", "اپ"},
        {"windows-1257", "\xD0\xF0", "Šš"},
        {"windows-1258", "\xD0\xFE", "Đ₫"},
        {"x-mac-cyrillic", "\x80\xE0", "Аа"},
        {"gbk", "\xC4\xE3\xBA\xC3", "你好"},
        {"gb18030", "\x81\x30\x81\x30", "\xC2\x80"},
        {"big5", "\xA4\x40\x87\x40", "一䏰"},
        {"euc-jp", "\xA4\xA2\xB0\xA1", "あ亜"},
        {"iso-2022-jp", "\x1B$B$\"\x1B(B", "あ"},
        {"shift_jis", "\x82\xA0\x87\x40", "あ①"},
        {"euc-kr", "\xB0\xA1\x81\x41", "가갂"},
        {"utf-16be", QByteArray("\0<\x01\x0D", 4), "<č"},
        {"utf-16le", QByteArray("<\0\x0D\x01", 4), "<č"},
        {"x-user-defined", "a\x80", "a\xEF\x9E\x80"},
    };
    for (const Case& c : cases) {
        const QByteArray type = QByteArray("text/xml; charset=") + c.label;
        EXPECT_EQ(DecodeFeed(c.bytes, type), QString::fromUtf8(c.text)) << c.label;
    }
}

// A feed that declares ISO-8859-2 gives every Slovene and Croatian letter as
// the Windows-1250 path with its repair gives it, for every byte that is one.
TEST(DecodeFeed, DeclaredIso88592GivesTheLettersTheRepairedPathGives)
{
    const QString letters = QString::fromUtf8("čćđšžČĆĐŠŽ");
    QStringEncoder latin2("ISO-8859-2");
    int checked = 0;
    for (int b = 0xA0; b <= 0xFF; ++b) {
        const QByteArray byte(1, char(b));
        const QString declared = DecodeFeed(kDeclared2 + byte).mid(kDeclared2.size());
        ASSERT_EQ(declared.size(), 1) << b;
        if (!letters.contains(declared))
            continue;
        EXPECT_EQ(DecodeWin1250Repaired(byte), declared) << "byte " << b;
        EXPECT_EQ(QByteArray(latin2(declared)), byte) << "byte " << b;
        ++checked;
    }
    EXPECT_EQ(checked, letters.size());
}

struct UndeclaredCase {
    const char* name;
    const char* encoding;  // what the publisher wrote it in
    const char* language;  // the feed's <language>, or none
    const char* titles;    // the items' titles, '|' between
};

void PrintTo(const UndeclaredCase& c, std::ostream* os) { *os << c.name; }

// A feed in the publisher's bytes, declaring nothing of its encoding.
QByteArray UndeclaredFeed(const UndeclaredCase& c)
{
    QString feed = QStringLiteral("<rss version=\"2.0\"><channel><title>K</title>");
    if (*c.language)
        feed += QStringLiteral("<language>%1</language>").arg(QString::fromLatin1(c.language));
    for (const QString& title : QString::fromUtf8(c.titles).split(u'|'))
        feed += QStringLiteral("<item><title>%1</title><description>%1.</description></item>\n").arg(title);
    QStringEncoder encoder(c.encoding);
    return encoder(feed + QStringLiteral("</channel></rss>"));
}

const QUrl kOtherFeed(QStringLiteral("https://news.test/rss.xml"));

class UndeclaredEncodings : public ::testing::TestWithParam<UndeclaredCase> {};

// A feed that is not the portal's reads as its publisher wrote it.
TEST_P(UndeclaredEncodings, AreDetectedForFeedsNotThePortals)
{
    const QByteArray bytes = UndeclaredFeed(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    QStringDecoder decoder(GetParam().encoding);
    EXPECT_EQ(DecodeFeed(bytes, "application/rss+xml", kOtherFeed), decoder(bytes));
    // The portal's own, and a feed whose address is not known, read as the design reads them.
    const QUrl portal(QStringLiteral("http://%1/feeds/00.xml").arg(PortalHost()));
    EXPECT_EQ(DecodeFeed(bytes, {}, portal), DecodeWin1250Repaired(bytes));
    EXPECT_EQ(DecodeFeed(bytes), DecodeWin1250Repaired(bytes));
}

const UndeclaredCase kUndeclaredCases[] = {
    {"FrenchLatin1", "ISO-8859-1", "fr",
     "Une réforme qui empêche les très grandes fusions|Les modèles climatiques révèlent un été sec|Grève à Marseille"},
    {"FrenchLatin1WithoutLanguage", "ISO-8859-1", "",
     "Une réforme qui empêche les très grandes fusions|Les modèles climatiques révèlent un été sec|Grève à Marseille"},
    {"GermanWindows1252", "windows-1252", "de-AT",
     "„Größere Straßen“ für Österreich|Über die Brücke – schön|Bäume fällen verboten"},
    {"RussianWindows1251WithoutLanguage", "windows-1251", "",
     "Правительство приняло закон об образовании|Погода в Москве будет солнечной|Цены на нефть выросли"},
    {"RussianKoi8", "KOI8-R", "ru", "Правительство приняло закон об образовании|Погода в Москве будет солнечной"},
    {"GreekWindows1253", "windows-1253", "el", "Η κυβέρνηση ψήφισε τον νόμο|Καιρός: ηλιοφάνεια στην Αθήνα"},
    {"PolishLatin2", "ISO-8859-2", "pl", "Rząd przyjął ustawę o szkolnictwie|Pogoda: słońce nad Łodzią"},
    {"SloveneLatin2", "ISO-8859-2", "sl", "Vlada je sprejela zakon o šolstvu|Žled je poškodoval gozdove|Čez vikend"},
    {"JapaneseShiftJis", "Shift_JIS", "ja", "政府は教育法案を可決した|東京の天気は晴れ"},
    {"ChineseGb18030", "GB18030", "zh-CN", "政府通过了教育法|北京今天天气晴朗"},
    {"ChineseBig5", "Big5", "zh-TW", "政府通過了教育法|台北今天天氣晴朗"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UndeclaredEncodings, ::testing::ValuesIn(kUndeclaredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// UTF-8 whose writer cut a character in half stays UTF-8, for any feed;
// bytes that are mostly not UTF-8 are not taken for it.
TEST(DecodeFeed, Utf8WithACharacterCutInHalfIsUtf8)
{
    const QByteArray utf8 = "<rss><channel><title>\xC4\x8C" "ez vikend bo son\xC4\x8D" "no</title>"
                            "<item><title>\xC5\xBDled po\xC5\xA1kodoval gozdove</title><description>poro\xC4</description>";
    const QString text = QString::fromUtf8("<rss><channel><title>Čez vikend bo sončno</title>"
                                           "<item><title>Žled poškodoval gozdove</title><description>poro\uFFFD</description>");
    EXPECT_EQ(DecodeFeed(utf8, {}, kOtherFeed), text);
    EXPECT_EQ(DecodeFeed(utf8), text);
    const QByteArray latin2 = "<title>\xC8" "ez vikend bo son\xE8no, \xB9ola in \xBEled</title>";
    EXPECT_EQ(DecodeFeed(latin2), DecodeWin1250Repaired(latin2));
}

TEST(DecodeFeed, NeverFailsOnAnyByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (const QByteArray& type : {QByteArray(), QByteArray("text/xml; charset=utf-8"),
                                   QByteArray("text/xml; charset=shift_jis"), QByteArray("text/xml; charset=utf-16be"),
                                   QByteArray("text/xml; charset=iso-8859-1"), QByteArray("text/xml; charset=x-user-defined")})
        EXPECT_FALSE(DecodeFeed(all + all, type).isEmpty()) << type.constData();
    EXPECT_EQ(DecodeFeed(all.mid(1)).size(), 255) << "undeclared, not UTF-8: one character per byte";
    EXPECT_EQ(DecodeFeed(all).size(), 128) << "undeclared and a NUL first: UTF-16";
}

}  // namespace
}  // namespace vs
