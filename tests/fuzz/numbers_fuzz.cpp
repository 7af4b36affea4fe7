// Number texts come from the settings file, which anyone can edit. Reading one
// must never fail, and a value written back must read back as itself.
#include "fuzz_check.h"
#include "settings/numbers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

namespace {

// For a text that is one plain decimal number, the C library gives the value to
// expect, huge and tiny exponents included. std::strtod follows LC_NUMERIC,
// which nothing here changes from "C".
bool plainDecimal(const QString& text, double& expected)
{
    static const std::regex kPlain("[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eEdD][+-]?[0-9]+)?");
    std::string s = text.toStdString();
    std::erase_if(s, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    if (s.size() > 2000 || !std::regex_match(s, kPlain))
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
    FUZZ_CHECK(vs::NumberText(value, QLocale(QLocale::Slovenian, QLocale::Slovenia)) == comma);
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
