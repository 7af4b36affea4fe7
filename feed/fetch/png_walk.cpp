#include "feed/fetch/download.h"
#include "feed/fetch/picture_walk.h"
#include "feed/limits.h"

#include <zlib.h>

#include <algorithm>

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

// The bytes the image data unpacks to: each row of each pass starts with
// its filter byte. An interlaced picture is drawn in seven passes over the
// pixels of an 8 x 8 pattern, each from its own start and at its own step;
// a pass with no pixels has no rows. -1 for a colour type that has none.
qint64 rowBytes(const uchar* header)
{
    const qint64 width = Be32(header + 16), height = Be32(header + 20);
    const int depth = header[24], colourType = header[25];
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType > 6 || channels[colourType] == 0)
        return -1;
    const qint64 bits = qint64(depth) * channels[colourType];
    const auto passBytes = [bits](qint64 across, qint64 down) {
        return across > 0 && down > 0 ? down * (1 + (across * bits + 7) / 8) : 0;
    };
    if (header[28] == 0)
        return passBytes(width, height);
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 bytes = 0;
    for (const auto& [x, y, stepX, stepY] : passes)
        bytes += passBytes((width - x + stepX - 1) / stepX, (height - y + stepY - 1) / stepY);
    return bytes;
}

// Whether the image data (the IDAT chunks' payloads, in order) unpack to
// no more than `bound` bytes: libpng unpacks them to their end, past the
// last row, however far that is. They are unpacked here, into a buffer that
// is thrown away, to their end or the bound. Data broken or cut short stop
// the decoder where they stop this walk, so they pass: the decode costs no
// more than the walk did.
bool unpacksWithin(FileWindow& file, const Pieces& data, qint64 bound)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    QByteArray scratch(32 * 1024, Qt::Uninitialized);
    qint64 unpacked = 0;
    int result = Z_OK;
    bool readable = true;
    const auto unpack = [&](const uchar* in, qint64 n) {
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = uInt(n);
        // A full buffer may leave output waiting inside zlib with all input taken.
        do {
            z.next_out = reinterpret_cast<Bytef*>(scratch.data());
            z.avail_out = uInt(scratch.size());
            result = inflate(&z, Z_NO_FLUSH);
            unpacked += scratch.size() - qint64(z.avail_out);
        } while (result == Z_OK && unpacked <= bound && (z.avail_in > 0 || z.avail_out == 0));
    };
    for (const Piece& piece : data) {
        const qint64 end = piece.from + piece.length;
        for (qint64 at = piece.from; at < end && result == Z_OK && unpacked <= bound; at += FileWindow::kSize) {
            const qint64 n = std::min(FileWindow::kSize, end - at);
            const uchar* in = file.at(at, n);
            if (!in || CancelRequested()) {
                readable = false;
                break;
            }
            unpack(in, n);
        }
        if (!readable || result != Z_OK || unpacked > bound)
            break;
    }
    inflateEnd(&z);
    return readable && unpacked <= bound;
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
    const qint64 rows = rowBytes(p);
    if (rows < 0)
        return {};
    Pieces pieces, data;  // what the decoder gets; the image data alone
    qint64 keptFrom = 0;  // the run of kept chunks is one piece
    int chunks = 0;
    for (qint64 at = 8; (p = file.at(at, 8));) {
        const quint32 length = Be32(p);
        const uchar* type = p + 4;
        if (length > 0x7FFFFFFFu || qint64(length) + 4 > file.size() - at - 8 || !isLetters(type)
            || ++chunks > limits::kMaxPngChunks)
            return {};
        const qint64 next = at + 12 + qint64(length);
        if (StartsWith(type, "IDAT"))
            data += Range(at + 8, length);
        if (!decoderNeeds(type)) {
            if (!isAncillary(type))
                return {};  // a chunk the decoder cannot do without, and does not know
            if (at > keptFrom)
                pieces += Range(keptFrom, at - keptFrom);
            keptFrom = next;
        }
        if (StartsWith(type, "IEND")) {
            if (!unpacksWithin(file, data, rows + limits::kMaxPngBytesBeyondRows))
                return {};
            pieces += Range(keptFrom, next - keptFrom);
            return {"png", pieces, size};
        }
        at = next;
    }
    return {};
}

}  // namespace vs::walk
