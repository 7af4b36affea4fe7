#include "feed/fetch/picture_walk.h"

#include <QtGlobal>

namespace vs::walk {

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
    return {"bmp", {Range(0, file.size())}, QSize(int(width), int(height))};
}

}  // namespace vs::walk
