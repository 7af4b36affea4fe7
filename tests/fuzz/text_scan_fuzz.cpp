// The one-pass cutter must answer exactly as the plain routines, for any text,
// any delimiter (self-overlapping and empty ones included) and any n.
#include "feed/read/text_scan.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

QString takeText(FuzzedDataProvider& in, size_t maxLength)
{
    const std::string s = in.ConsumeRandomLengthString(maxLength);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

// Delimiters that trip naive cutters: overlapping ones, a blank, the empty one.
QString takeDelim(FuzzedDataProvider& in)
{
    static const char* const kFixed[] = {"<item>", "aa", "aba", "a", " ", ""};
    const size_t pick = in.ConsumeIntegralInRange<size_t>(0, std::size(kFixed));
    return pick < std::size(kFixed) ? QString::fromLatin1(kFixed[pick]) : takeText(in, 8);
}

void checkTextBetween(const QString& text, const QString& open, const QString& close)
{
    const QString between = vs::TextBetween(text, open, close);
    if (between.isEmpty())
        return;
    // Non-empty: it follows the first open marker and ends at the first close
    // marker found from one past that marker's start.
    const qsizetype p1 = text.indexOf(open);
    FUZZ_CHECK(p1 >= 0);
    const qsizetype from = p1 + open.size();
    FUZZ_CHECK(QStringView(text).mid(from, between.size()) == between);
    FUZZ_CHECK(text.indexOf(close, p1 + 1) == from + between.size());
}

std::vector<double> positionsToAsk(int count, double fromInput)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> ns = {-1, 0, -0.0, 0.5, 1.5, kNaN, kInf, -kInf, 1e300, fromInput,
                              count + 0.5};
    // All of them for short lists; the ends of long ones, where off-by-ones live.
    const int head = count <= 64 ? count + 2 : 16;
    for (int n = 1; n <= head; ++n)
        ns.push_back(n);
    for (int n = std::max(head + 1, count - 16); n <= count + 2; ++n)
        ns.push_back(n);
    return ns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString delim = takeDelim(in);
    const QString open = takeText(in, 16);
    const QString close = takeText(in, 16);
    const double n = in.ConsumeFloatingPoint<double>();
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromLatin1(rest.data(), qsizetype(rest.size()));

    checkTextBetween(text, open, close);

    const vs::Segments segments(text, delim);
    const int count = vs::SegmentCount(text, delim);
    FUZZ_CHECK(segments.count() == count);
    for (double k : positionsToAsk(count, n))
        FUZZ_CHECK(segments.at(k) == vs::SegmentAt(text, delim, k));
    return 0;
}
