/*
 * Turns text into numbers and back. LeadingNumber() does the parsing: it drops blanks, takes a
 * sign, then reads either &H or &O digits or a decimal text that decimalPart() has prepared for
 * std::from_chars. TypedNumber() swaps the locale's separator for a point first. ToSingle()
 * narrows a double, NumberText() writes a single as text, and StoredNumberText() does so in the C
 * locale.
 */
#include "settings/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace vs {
namespace {

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isDigit(QChar c, int base)
{
    // digitValue() knows hexadecimal letters whatever the base, so the bound matters: 9 is no
    // octal digit and "a" no decimal one.
    const int d = digitValue(c);
    return d >= 0 && d < base;
}

// Sums in a double, so a long run of digits loses precision instead of wrapping. FF in base 16 is
// 15 * 16 + 15 = 255; no digit at all gives 0.
double radixNumber(const QString& s, qsizetype pos, int base)
{
    double v = 0;
    for (; pos < s.size() && isDigit(s[pos], base); ++pos)
        v = v * base + digitValue(s[pos]);
    return v;
}

// Digits "[.digits][E[sign]digits]" from pos, ready for from_chars; empty when
// no digit is there. scale is the power of ten of the first significant digit
// plus one (2 for 12.5, -2 for 0.0012), so an out-of-range result can be told
// large from small.
std::string decimalPart(const QString& s, qsizetype pos, long long& scale)
{
    std::string out;
    bool anyDigit = false;
    bool point = false;
    bool significant = false;
    scale = 0;
    for (; pos < s.size(); ++pos) {
        const QChar c = s[pos];
        if (isDigit(c, 10)) {
            out += char(c.unicode());
            anyDigit = true;
            significant = significant || c != u'0';
            // In 0.0012 the zero before the point changes nothing, the two after it take scale to
            // -2, and the 1 stops the count. In 12.5 the 1 and the 2 take it to 2.
            if (!point && significant)
                ++scale;
            else if (point && !significant && scale <= 0)
                --scale;
        } else if (c == u'.' && !point) {
            out += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return {};
    if (pos < s.size() && QStringLiteral("EeDd").contains(s[pos])) {
        qsizetype p = pos + 1;
        // Always a lower-case e, even for D, because from_chars knows no D and LeadingNumber()
        // searches for this letter.
        std::string exp = "e";
        if (p < s.size() && (s[p] == u'+' || s[p] == u'-'))
            exp += char(s[p++].unicode());
        bool expDigit = false;
        for (; p < s.size() && isDigit(s[p], 10); ++p) {
            exp += char(s[p].unicode());
            expDigit = true;
        }
        if (expDigit)  // "1.5E" is 1.5: the E does not continue the number
            out += exp;
    }
    return out;
}

}  // namespace

double LeadingNumber(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n')
            s += c;
    }
    qsizetype pos = 0;
    double sign = 1;
    if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-'))
        sign = s[pos++] == u'-' ? -1 : 1;

    if (pos + 1 < s.size() && s[pos] == u'&') {
        const QChar kind = s[pos + 1].toUpper();
        if (kind == u'H')
            return sign * radixNumber(s, pos + 2, 16) + 0.0;
        if (kind == u'O')
            return sign * radixNumber(s, pos + 2, 8) + 0.0;
        return 0;
    }

    long long scale = 0;
    const std::string digits = decimalPart(s, pos, scale);
    if (digits.empty())
        return 0;
    double v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the exponent says which.
        const qsizetype e = qsizetype(digits.find('e'));
        // strtoll saturates where stoll would throw on an exponent of many digits.
        const long long exp = e < 0 ? 0 : std::strtoll(digits.c_str() + e + 1, nullptr, 10);
        // 1e400 has scale 1, and 400 > -1 gives infinity; 1e-400 fails the test and gives 0.
        // Without an exponent scale decides alone: 400 digits starting with a nonzero one give 0 >
        // -400, so infinity.
        v = exp > -scale ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return sign * v + 0.0;  // + 0.0 turns -0 into 0
}

double TypedNumber(const QString& text, const QLocale& locale)
{
    QString t = text;
    const QString separator = locale.decimalPoint();
    if (separator != QLatin1String("."))
        t.replace(separator, QStringLiteral("."));
    return LeadingNumber(t);
}

float ToSingle(double value)
{
    // Infinities and NaN skip this branch, as float can hold them directly.
    if (std::abs(value) > std::numeric_limits<float>::max() && std::isfinite(value))
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return float(value);
}

QString NumberText(float value, const QLocale& locale)
{
    // Negative zero compares equal to 0, so it comes out without a sign too.
    if (value == 0)
        return QStringLiteral("0");
    QString t = QString::number(double(value), 'g', 7);
    t.replace(u'e', u'E');
    t.replace(u'.', locale.decimalPoint());
    return t;
}

QString StoredNumberText(float value)
{
    return NumberText(value, QLocale::c());
}

}  // namespace vs
