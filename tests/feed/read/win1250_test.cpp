#include "feed/read/win1250.h"

#include <QSet>
#include <gtest/gtest.h>

namespace vs {
namespace {

TEST(Win1250, EveryByteRoundTripsToADistinctCharacter)
{
    QSet<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const QChar c = Win1250ToChar(static_cast<unsigned char>(b));
        EXPECT_EQ(EncodeWin1250(QString(c)), QByteArray(1, char(b))) << "byte " << b;
        seen.insert(c.unicode());
    }
    EXPECT_EQ(seen.size(), 256);

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(EncodeWin1250(DecodeWin1250(all)), all);
}

TEST(Win1250, KnownCharacters)
{
    const struct { unsigned char byte; char16_t ch; } cases[] = {
        {0x41, u'A'},     {0x80, u'\u20AC'}, {0x8A, u'\u0160'}, {0x8E, u'\u017D'},
        {0x9A, u'\u0161'}, {0x9E, u'\u017E'}, {0xC8, u'\u010C'}, {0xE8, u'\u010D'},
        {0xA0, u'\u00A0'}, {0xE6, u'\u0107'}, {0xD0, u'\u0110'}, {0xFF, u'\u02D9'},
        // The undefined bytes decode to the C1 control of the same number.
        {0x81, u'\u0081'}, {0x83, u'\u0083'}, {0x88, u'\u0088'}, {0x90, u'\u0090'},
        {0x98, u'\u0098'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Win1250ToChar(c.byte).unicode(), c.ch) << int(c.byte);
}

TEST(Win1250, MissingCharactersBecomeQuestionMarks)
{
    // à and the C1 control 0x80 are not in the code page, nor is any CJK.
    EXPECT_EQ(EncodeWin1250(QString::fromUtf8("à\u0080中x")), QByteArray("???x"));
    // A character outside the BMP is two code units, so two bytes.
    EXPECT_EQ(EncodeWin1250(QString::fromUtf8("\U0001F600")), QByteArray("??"));
    EXPECT_EQ(EncodeWin1250(QString::fromUtf8("Čšž")), QByteArray("\xC8\x9A\x9E"));
}

}  // namespace
}  // namespace vs
