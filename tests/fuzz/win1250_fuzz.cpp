// Windows-1250 both ways: every byte string survives decode then encode, and
// any UTF-16 text encodes one byte per code unit, losing only what the code
// page lacks (as '?').
#include "feed/read/win1250.h"
#include "fuzz_check.h"

#include <array>
#include <cstring>

namespace {

// Characters some byte decodes to: these, and only these, must encode to a byte
// other than '?'.
bool inCodePage(QChar c)
{
    static const auto table = [] {
        std::array<bool, 0x10000> t{};
        for (int b = 0; b < 256; ++b)
            t[vs::Win1250ToChar(static_cast<unsigned char>(b)).unicode()] = true;
        return t;
    }();
    return table[c.unicode()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString decoded = vs::DecodeWin1250(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size());
    FUZZ_CHECK(vs::EncodeWin1250(decoded) == bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        FUZZ_CHECK(decoded[i] == vs::Win1250ToChar(static_cast<unsigned char>(bytes[i])));

    // The same input read as UTF-16 code units, lone surrogates and all.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size / 2 * 2);
    const QByteArray encoded = vs::EncodeWin1250(units);
    FUZZ_CHECK(encoded.size() == units.size());
    const QString back = vs::DecodeWin1250(encoded);
    for (qsizetype i = 0; i < units.size(); ++i) {
        FUZZ_CHECK(encoded[i] == vs::EncodeWin1250(QString(units[i])).at(0));
        if (inCodePage(units[i]))
            FUZZ_CHECK(back[i] == units[i]);
        else
            FUZZ_CHECK(encoded[i] == '?');
    }
    FUZZ_CHECK(vs::EncodeWin1250(back) == encoded);
    return 0;
}
