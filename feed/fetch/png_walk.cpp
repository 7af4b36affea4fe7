#include "feed/fetch/picture_walk.h"
#include "feed/limits.h"

namespace vs::walk {

namespace {

// What the decoder needs for the pixels. Text (libpng unpacks up to 8 MB of
// each compressed one, and keeps 999), colour profiles (one more 8 MB
// unpacked), animation frames, dates and the rest change nothing the card
// shows, and are left out rather than refused: a photo that carries a large
// profile or caption is still a photo.
bool decoderNeeds(const uchar* type)
{
    for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"})
        if (StartsWith(type, kept))
            return true;
    return false;
}

bool isLetters(const uchar* type)
{
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return true;
}

// Bit 5 of the first letter (lower case) marks a chunk a decoder may skip.
bool isAncillary(const uchar* type) { return type[0] & 0x20; }

// Qt reads 8-bit pictures a row at a time when it scales them, but decodes
// 16-bit ones whole at 8 bytes a pixel and converts them once more before
// it scales: 16 bytes a pixel, four times what the bound counts on.
bool withinBound(const uchar* header)
{
    const qint64 width = Be32(header + 16), height = Be32(header + 20);
    return WithinWholeDecode(header[24] == 16 ? 4 * width : width, height);
}

}  // namespace

// A signature, the header first, chunks whole up to the end chunk (IEND):
// a file cut short is no picture, as with JPEG. What follows the end chunk
// is not read.
Walked WalkPng(FileWindow& file)
{
    const uchar* p = file.at(0, 8 + 25);
    if (!p || !StartsWith(p, "\x89PNG\r\n\x1A\n") || Be32(p + 8) != 13 || !StartsWith(p + 12, "IHDR")
        || !withinBound(p))
        return {};
    const QSize size(int(Be32(p + 16)), int(Be32(p + 20)));
    Pieces pieces;
    qint64 keptFrom = 0;  // the run of kept chunks is one piece
    int chunks = 0;
    for (qint64 at = 8; (p = file.at(at, 8));) {
        const quint32 length = Be32(p);
        const uchar* type = p + 4;
        if (length > 0x7FFFFFFFu || qint64(length) + 4 > file.size() - at - 8 || !isLetters(type)
            || ++chunks > limits::kMaxPngChunks)
            return {};
        const qint64 next = at + 12 + qint64(length);
        if (!decoderNeeds(type)) {
            if (!isAncillary(type))
                return {};  // a chunk the decoder cannot do without, and does not know
            if (at > keptFrom)
                pieces += Range(keptFrom, at - keptFrom);
            keptFrom = next;
        }
        if (StartsWith(type, "IEND")) {
            pieces += Range(keptFrom, next - keptFrom);
            return {"png", pieces, size};
        }
        at = next;
    }
    return {};
}

}  // namespace vs::walk
