#include "feed/fetch/picture_walk.h"
#include "feed/limits.h"

#include <QtGlobal>

#include <algorithm>

namespace vs::walk {

namespace {

enum Compression : quint32 { kRle8 = 1, kRle4 = 2 };

// Run-length data that a writer of width x height pictures never needs so
// much of: Qt's reader follows them to their end (or the picture's), and an
// escape that moves nowhere lets them run on for as long as the file does.
// They are what follows the headers and the colour table.
bool runsWithinBound(const uchar* p, qint64 fileSize, qint64 width, qint64 height)
{
    const quint32 header = Le32(p + 14), bits = Le16(p + 28), colours = Le32(p + 46);
    const qint64 table = 4 * std::min<qint64>(256, colours ? colours : qint64(1) << std::min<quint32>(bits, 8));
    const qint64 runs = fileSize - 14 - header - table;
    return runs <= limits::kMaxBmpRleBytesPerPixel * width * height + 2 * height + 2;
}

}  // namespace

// The header's size decides where width and height are: 16 bits each in the
// old OS/2 header, signed 32 in every later one. A negative height is a
// picture stored top down, which Qt's reader gives as a negative size.
Walked WalkBmp(FileWindow& file)
{
    const uchar* p = file.at(0, 26);
    if (!p || !StartsWith(p, "BM"))
        return {};
    const quint32 header = Le32(p + 14);
    qint64 width = 0, height = 0;
    if (header == 12) {
        width = Le16(p + 18);
        height = Le16(p + 20);
    } else if (header >= 40 && (p = file.at(0, 14 + 40))) {
        width = qint32(Le32(p + 18));
        height = qAbs(qint64(qint32(Le32(p + 22))));
    }
    if (!WithinWholeDecode(width, height))
        return {};
    const quint32 compression = header >= 40 ? Le32(p + 30) : 0;
    if ((compression == kRle8 || compression == kRle4) && !runsWithinBound(p, file.size(), width, height))
        return {};
    return {"bmp", {Range(0, file.size())}, QSize(int(width), int(height))};
}

}  // namespace vs::walk
