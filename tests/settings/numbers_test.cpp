/*
 * Pins down the conversions between setting texts and numbers in both directions. Reading takes
 * the number at the start of a text and ignores what follows; writing gives a short form of a
 * float. The locale decides the separator in displayed and typed text, while stored text keeps the
 * point so that it reads back under any locale.
 */
#include "settings/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vs {
namespace {

TEST(LeadingNumber, Table)
{
    // Numbers too large for a double are expected as infinity, and those too small as 0, so
    // neither counts as an error.
    const double inf = HUGE_VAL;
    const struct { const char* text; double value; } cases[] = {
        {"10", 10}, {" 1 5", 15}, {"15 min", 15}, {"2.5", 2.5}, {"2,5", 2}, {"abc", 0}, {"", 0},
        {"\t1\n2 . 5", 12.5}, {"0012", 12}, {"12abc", 12}, {"1.2.3", 1.2}, {".5", 0.5},
        {".", 0}, {"-", 0}, {"--3", 0}, {"-3", -3}, {"+4", 4}, {"- 3", -3}, {"-0", 0},
        {"1.5E3", 1500}, {"1.5D3", 1500}, {"1.5e-1", 0.15}, {"1 E 2", 100}, {"2d+2x", 200},
        {"1.5E", 1.5}, {"1.5E+", 1.5}, {"1E5x", 1e5}, {"E5", 0},
        {"&H1F", 31}, {"&hff", 255}, {"& H 10", 16}, {"&HG", 0}, {"&O17", 15}, {"&o8", 0},
        {"-&H10", -16}, {"&X1", 0}, {"&", 0},
        {"3\r", 3}, {"\r3", 0},  // only blanks, tabs and line feeds are skipped
        {"1e400", inf}, {"-1e400", -inf}, {"1e-400", 0}, {"0.00001e-400", 0},
        {"1٢", 1},  // digits of other scripts end the number
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
    // The table compares with ==, which treats -0.0 and 0.0 as equal, so the sign needs a check of
    // its own.
    EXPECT_FALSE(std::signbit(LeadingNumber("-0")));
}

// Out-of-range exponents found by fuzzing: a stored text must never end start-up,
// and zeros after the point count towards the size of the number.
TEST(LeadingNumber, ExtremeExponentsRegression)
{
    // This exponent exceeds even an unsigned 64-bit integer, so it cannot simply be collected in
    // one.
    EXPECT_EQ(LeadingNumber("1e20111111111111111111"), HUGE_VAL);
    EXPECT_EQ(LeadingNumber("1e-20111111111111111111"), 0);
    // The 1 stands at decimal place 1001, so the value is 10^(500-1001) = 10^-501, which
    // underflows to 0. With 100 zeros, below, it is 10^(500-101) = 10^399, beyond the range of a
    // double.
    EXPECT_EQ(LeadingNumber("0." + QString(1000, u'0') + "1e500"), 0);
    EXPECT_EQ(LeadingNumber("0." + QString(100, u'0') + "1e500"), HUGE_VAL);
    EXPECT_EQ(LeadingNumber("1" + QString(400, u'0')), HUGE_VAL);
}

TEST(NumberText, GeneralFormOfASingle)
{
    const QLocale c = QLocale::c();
    const QLocale sl(QLocale::Slovenian, QLocale::Slovenia);
    const QLocale de(QLocale::German, QLocale::Germany);
    // At most seven significant digits are kept: 1234567 stays plain, but 12345678 is rounded to
    // 1.234568E+07. On the small side 0.0001 is still plain and 0.00001 takes an exponent.
    const struct { float value; const char* point; const char* comma; } cases[] = {
        {10, "10", "10"}, {99, "99", "99"}, {0, "0", "0"}, {-0.0f, "0", "0"}, {-3, "-3", "-3"},
        {2.5f, "2.5", "2,5"}, {0.1f, "0.1", "0,1"}, {1.0f / 3, "0.3333333", "0,3333333"},
        {99.99f, "99.99", "99,99"}, {1234567, "1234567", "1234567"},
        {12345678, "1.234568E+07", "1,234568E+07"}, {1e8f, "1E+08", "1E+08"},
        {-1.5e20f, "-1.5E+20", "-1,5E+20"}, {0.0001f, "0.0001", "0,0001"},
        {0.00001f, "1E-05", "1E-05"}, {1.5e-30f, "1.5E-30", "1,5E-30"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(NumberText(k.value, c), k.point) << k.point;
        EXPECT_EQ(NumberText(k.value, sl), k.comma) << k.point;
        EXPECT_EQ(NumberText(k.value, de), k.comma) << k.point;
    }
}

TEST(TypedNumber, TheLocalesSeparatorCountsAsThePoint)
{
    const QLocale c = QLocale::c();
    const QLocale sl(QLocale::Slovenian, QLocale::Slovenia);
    // Under the comma locale "1,5.3" reads as 1.5: the comma serves as the point, and the second
    // separator ends the number.
    const struct { const char* text; double underC; double underSl; } cases[] = {
        {"2.5", 2.5, 2.5}, {"2,5", 2, 2.5}, {"-0,25E1", 0, -2.5}, {"1 2,5 min", 12, 12.5},
        {"1,5.3", 1, 1.5}, {"abc", 0, 0}, {"&H1A,5", 26, 26},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(TypedNumber(k.text, c), k.underC) << k.text;
        EXPECT_EQ(TypedNumber(k.text, sl), k.underSl) << k.text;
    }
}

TEST(StoredNumberText, AlwaysThePoint)
{
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    EXPECT_EQ(NumberText(2.5f), "2,5");  // the default follows the user's locale...
    for (float v : {2.5f, 12.75f, 1.0f / 3, -1.5e20f}) {
        const QString stored = StoredNumberText(v);  // ...the store's form does not
        EXPECT_FALSE(stored.contains(u',')) << stored.toStdString();
        // Seven digits do not restore every float bit for bit; 1/3 is stored as 0.3333333. Hence
        // the comparison with a small tolerance.
        EXPECT_FLOAT_EQ(float(LeadingNumber(stored)), v);
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::c());
}

TEST(NumberText, ReadsBackUnderThePoint)
{
    for (float v : {10.0f, 2.5f, 99.99f, 1.0f / 3, 12345678.0f, 1e-5f, -3.25f})
        EXPECT_FLOAT_EQ(float(LeadingNumber(NumberText(v, QLocale::c()))), v);
    // A comma form reads back as its whole part, as the store's readers do.
    EXPECT_EQ(LeadingNumber(NumberText(2.5f, QLocale(QLocale::Slovenian))), 2);
}

}  // namespace
}  // namespace vs
