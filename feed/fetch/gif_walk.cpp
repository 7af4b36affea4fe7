#include "feed/fetch/picture_walk.h"

namespace vs::walk {

namespace {

qint64 colourTableBytes(uchar flags) { return (flags & 0x80) ? qint64(3) << ((flags & 7) + 1) : 0; }

// Index just past the sub-blocks starting at `at` (their zero-length end
// included), or -1 when the file ends inside them.
qint64 afterSubBlocks(FileWindow& file, qint64 at)
{
    while (const uchar* length = file.at(at, 1)) {
        at += 1 + *length;
        if (*length == 0)
            return at;
    }
    return -1;
}

}  // namespace

// Only the first frame is shown, so the walk ends with it, and the decoder
// sees the header, that frame with its graphic control (transparency) and
// the end: comments and application data (loop counts, XMP) of any size,
// and the frames after it, are never handed on, so nothing counts them.
// The decoder draws on the logical screen, or on the frame's extent when
// the screen is 0 x 0; both, and the frame, stay within the bound.
Walked WalkGif(FileWindow& file)
{
    const uchar* p = file.at(0, 13);
    if (!p || !(StartsWith(p, "GIF87a") || StartsWith(p, "GIF89a")))
        return {};
    const qint64 screenWidth = Le16(p + 6), screenHeight = Le16(p + 8);
    const qint64 header = 13 + colourTableBytes(p[10]);
    Piece control;
    for (qint64 at = header; (p = file.at(at, 2));) {
        if (p[0] == 0x21) {  // extension: label, then sub-blocks
            const bool isControl = p[1] == 0xF9;
            const qint64 next = afterSubBlocks(file, at + 2);
            if (next < 0)
                return {};
            if (isControl)
                control = Range(at, next - at);
            at = next;
            continue;
        }
        if (p[0] != 0x2C || !(p = file.at(at, 10)))
            return {};  // the end, or anything else, before a frame
        const qint64 left = Le16(p + 1), top = Le16(p + 3), width = Le16(p + 5), height = Le16(p + 7);
        const QSize drawn(int(screenWidth ? screenWidth : left + width), int(screenHeight ? screenHeight : top + height));
        if (!WithinWholeDecode(width, height) || !WithinWholeDecode(drawn.width(), drawn.height()))
            return {};
        const qint64 data = at + 10 + colourTableBytes(p[9]) + 1;  // one byte of LZW code size
        const qint64 next = afterSubBlocks(file, data);
        if (next < 0)
            return {};
        return {"gif", {Range(0, header), control, Range(at, next - at), Written(";")}, drawn};
    }
    return {};
}

}  // namespace vs::walk
