/*
 * Pins the names built from a clock and a random source: ten characters of time code, then a tail
 * of digits and capitals. Fixed clocks and scripted draws make whole names predictable; the test
 * with real randomness compares only parts and pattern.
 */
#include "feed/random_name.h"
#include "feed/temp_names.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vs {
namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

TEST(RandomName, TimeCodeWorkedExamples)
{
    ScriptedRandom random;
    FakeClock clock(at(2009, 3, 15, 14, 7, 42));
    // After the T come year I (9 past 2000, ninth letter), month C, day 15, hour O (14 counted
    // from A at midnight), minute 07, second 42.
    EXPECT_EQ(RandomName(10, clock, random), "TIC15O0742");
    clock.set(at(2024, 12, 1, 0, 0, 5));
    EXPECT_EQ(RandomName(10, clock, random), "TXL01A0005");
    clock.set(at(2026, 12, 31, 23, 59, 59));
    EXPECT_EQ(RandomName(10, clock, random), "TZL31X5959");
    EXPECT_EQ(random.draws, 0);
}

TEST(RandomName, YearWrapsOntoLetters)
{
    ScriptedRandom random;
    const struct { int year; char letter; } cases[] = {
        {2001, 'A'}, {2026, 'Z'}, {2027, 'A'}, {2028, 'B'}, {2052, 'Z'}, {2060, 'H'}, {2000, '@'},
    };
    for (const auto& c : cases) {
        FakeClock clock(at(c.year, 6, 1, 12, 0, 0));
        // 2060 is 60 past 2000, less two rounds of 26 is 8, so H.
        EXPECT_EQ(RandomName(10, clock, random).at(1), QLatin1Char(c.letter)) << c.year;
    }
}

TEST(RandomName, DrawsFillTheTailWithDigitsAndCapitals)
{
    FakeClock clock(at(2009, 3, 15, 14, 7, 42));
    // 0 -> '0', 9/36 -> '9', 10/36 -> 'A', just below 1 -> 'Z'.
    ScriptedRandom random({0.0, 9.5 / 36, 10.0 / 36, 0.999999});
    EXPECT_EQ(RandomName(14, clock, random), "TIC15O074209AZ");
    EXPECT_EQ(random.reseeds, 1);

    random.setValues({0.0, 9.5 / 36, 10.0 / 36, 0.999999});
    EXPECT_EQ(RandomName(4, clock, random), "09AZ") << "below 10 there is no time code";
    EXPECT_EQ(RandomName(0, clock, random), "");
    // The count runs on from the 1 above, so the empty name reseeds too.
    EXPECT_EQ(random.reseeds, 3) << "reseeded on every call";
}

TEST(RandomName, SameSecondSharesPrefixAndDiffersInTail)
{
    FakeClock clock(at(2026, 12, 15, 23, 30, 0));
    SystemRandom random;
    const QString a = RandomName(19, clock, random);
    const QString b = RandomName(19, clock, random);
    EXPECT_EQ(a.left(10), b.left(10));
    EXPECT_NE(a.mid(10), b.mid(10));
    const QRegularExpression valid("^[0-9A-Z]{19}$");
    EXPECT_TRUE(valid.match(a).hasMatch()) << a.toStdString();
}

TEST(TempFileName, Shape)
{
    FakeClock clock(at(2009, 3, 15, 14, 7, 42));
    ScriptedRandom random({0.0});
    // The time code and nine tail characters stand between '~' and the suffix.
    EXPECT_EQ(TempFileName("/tmp/x/", ".jpg", clock, random), "/tmp/x/~TIC15O0742000000000.jpg");
}

}  // namespace
}  // namespace vs
