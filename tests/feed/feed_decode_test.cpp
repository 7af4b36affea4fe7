#include "feed/read/feed_decode.h"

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
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeFeedTable, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncodingForLabel, FollowsTheLabelsBrowsersUse)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {" Latin1 ", "windows-1252"}, {"ISO-8859-9", "windows-1254"}, {"tis-620", "windows-874"},
        {"gb2312", "GB18030"},        {"shift_jis", "windows-31j"},   {"euc-kr", "windows-949"},
        {"utf8", "UTF-8"},            {"UTF-8", "UTF-8"},             {"x-cp1250", "windows-1250"},
        {"koi8-r", "koi8-r"},         {"", ""},                       {"no-such-thing", ""},
    };
    for (const auto& [label, encoding] : cases)
        EXPECT_EQ(EncodingForLabel(label), encoding) << label.constData();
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

TEST(DecodeFeed, NeverFailsOnAnyByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (const QByteArray& type : {QByteArray(), QByteArray("text/xml; charset=utf-8"),
                                   QByteArray("text/xml; charset=shift_jis"), QByteArray("text/xml; charset=utf-16be")})
        EXPECT_FALSE(DecodeFeed(all + all, type).isEmpty()) << type.constData();
    EXPECT_EQ(DecodeFeed(all).size(), 256) << "undeclared, not UTF-8: one character per byte";
}

}  // namespace
}  // namespace vs
