// Number texts come from the settings file, which anyone can edit. Reading one
// must never fail, and a value written back must read back as itself.
#include "fuzz_check.h"
#include "settings/numbers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Digits, at most one point, at least one digit, then an optional exponent of
// E or D, a sign and digits.
bool isPlainDecimal(std::string_view s)
{
    size_t i = 0;
    auto sign = [&] {
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
    };
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - from;
    };
    sign();
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && std::strchr("eEdD", s[i]) != nullptr) {
        ++i;
        sign();
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

// For a text that is one plain decimal number, the C library gives the value to
// expect, huge and tiny exponents included. std::strtod follows LC_NUMERIC,
// which nothing here changes from "C".
bool plainDecimal(const QString& text, double& expected)
{
    std::string s = text.toStdString();
    std::erase_if(s, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    if (!isPlainDecimal(s))
        return false;
    for (char& c : s) {
        if (c == 'd' || c == 'D')
            c = 'e';
    }
    expected = std::strtod(s.c_str(), nullptr);
    return true;
}

// Seven significant digits keep a single to within half a unit in the seventh.
bool readsBackAs(float value)
{
    const QString text = vs::NumberText(value, QLocale::c());
    const float back = vs::ToSingle(vs::LeadingNumber(text));
    return std::abs(double(back) - double(value)) <= 1e-6 * std::abs(double(value));
}

void checkNumberText(float value)
{
    const QString c = vs::NumberText(value, QLocale::c());
    FUZZ_CHECK(!c.isEmpty() && !c.startsWith(u' '));
    // A decimal comma is the only difference a regional setting makes.
    QString comma = c;
    comma.replace(u'.', u',');
    static const QLocale slovenian(QLocale::Slovenian, QLocale::Slovenia);
    FUZZ_CHECK(vs::NumberText(value, slovenian) == comma);
    if (std::isfinite(value))
        FUZZ_CHECK(readsBackAs(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double read = vs::LeadingNumber(text);
    FUZZ_CHECK(!std::isnan(read));
    double expected = 0;
    if (plainDecimal(text, expected))
        FUZZ_CHECK(read == expected);
    checkNumberText(vs::ToSingle(read));

    // Any single at all, NaN and infinities included, straight from the bytes.
    if (size >= sizeof(float)) {
        float raw;
        std::memcpy(&raw, data, sizeof raw);
        checkNumberText(raw);
    }
    return 0;
}
