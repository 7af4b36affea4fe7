#include "feed/fetch/picture_walk.h"

#include <algorithm>

namespace vs::walk {

namespace {

enum : uchar { kXmp = 0x04, kExif = 0x08, kIcc = 0x20 };

struct Chunk {
    char fourcc[4] = {};
    qint64 data = 0;  // where its payload starts
    qint64 size = 0;
    qint64 end = 0;  // where the next chunk starts, past the pad byte

    bool is(const char* tag) const { return std::memcmp(fourcc, tag, 4) == 0; }
    bool isBitstream() const { return is("VP8 ") || is("VP8L"); }
};

// The chunk at `at` when it lies whole before `end`; the pad byte after an
// odd size may be missing at the very end.
bool readChunk(FileWindow& file, qint64 at, qint64 end, Chunk& chunk)
{
    const uchar* p = at + 8 <= end ? file.at(at, 8) : nullptr;
    if (!p)
        return false;
    std::memcpy(chunk.fourcc, p, 4);
    chunk.data = at + 8;
    chunk.size = Le32(p + 4);
    chunk.end = std::min(chunk.data + chunk.size + (chunk.size & 1), end);
    return chunk.size <= end - chunk.data;
}

// The size a lossy (VP8) or lossless (VP8L) bitstream's header claims;
// invalid when there is no such header.
QSize bitstreamSize(FileWindow& file, const Chunk& chunk)
{
    const uchar* p = chunk.size >= 10 ? file.at(chunk.data, 10) : nullptr;
    if (!p)
        return {};
    if (chunk.is("VP8 ") && StartsWith(p + 3, "\x9D\x01\x2A"))
        return QSize(int(Le16(p + 6) & 0x3FFF), int(Le16(p + 8) & 0x3FFF));
    if (chunk.is("VP8L") && p[0] == 0x2F) {
        const quint32 bits = Le32(p + 1);
        return QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
    }
    return {};
}

bool withinBound(QSize size) { return WithinWholeDecode(size.width(), size.height()); }

// An animation frame: its place and size, then its own chunks (alpha and
// bitstream), the bitstream checked like a still picture's.
bool frameWithinBound(FileWindow& file, const Chunk& frame)
{
    const uchar* p = frame.size >= 16 ? file.at(frame.data, 16) : nullptr;
    if (!p || !WithinWholeDecode(Le24(p + 6) + 1, Le24(p + 9) + 1))
        return false;
    Chunk inner;
    for (qint64 at = frame.data + 16; readChunk(file, at, frame.data + frame.size, inner); at = inner.end)
        if (inner.isBitstream())
            return withinBound(bitstreamSize(file, inner));
    return false;
}

QByteArray le32(quint32 v)
{
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(bytes, 4);
}

}  // namespace

// The RIFF size must lie within the file (a larger one is a file cut
// short); bytes after it are not read. A still picture keeps its header,
// alpha and bitstream; an animation its header, loop and first frame.
// Colour profiles, EXIF and XMP are left out, so their sizes do not matter:
// the card draws the pixels as they are.
Walked WalkWebp(FileWindow& file)
{
    const uchar* p = file.at(0, 20);
    if (!p || !StartsWith(p, "RIFF") || !StartsWith(p + 8, "WEBP"))
        return {};
    const qint64 end = 8 + qint64(Le32(p + 4));
    if (end > file.size() || end < 20)
        return {};
    Pieces pieces{Piece()};  // the RIFF header, written when the size is known
    QSize canvas;            // an extended file's, else the bitstream's
    Chunk chunk;
    // ICCP, EXIF, XMP and chunks no decoder knows are passed over.
    for (qint64 at = 12; readChunk(file, at, end, chunk); at = chunk.end) {
        if (chunk.is("VP8X")) {
            if (at != 12 || chunk.size < 10 || !(p = file.at(at, chunk.end - at)))
                return {};
            canvas = QSize(int(Le24(p + 12)) + 1, int(Le24(p + 15)) + 1);
            if (!withinBound(canvas))
                return {};
            QByteArray header(reinterpret_cast<const char*>(p), chunk.end - at);
            header[8] = char(p[8] & ~(kIcc | kExif | kXmp));
            pieces += Written(header);
        } else if (chunk.is("ALPH") || chunk.is("ANIM")) {
            pieces += Range(at, chunk.end - at);
        } else if (chunk.isBitstream() || chunk.is("ANMF")) {
            const QSize bitstream = chunk.isBitstream() ? bitstreamSize(file, chunk) : QSize();
            if (!(chunk.isBitstream() ? withinBound(bitstream) : frameWithinBound(file, chunk)))
                return {};
            // An animation has no size without its extended header.
            const QSize size = canvas.isValid() ? canvas : bitstream;
            if (size.isEmpty())
                return {};
            pieces += Range(at, chunk.end - at);
            qint64 kept = 4;
            for (const Piece& piece : pieces)
                kept += piece.length;
            pieces[0] = Written("RIFF" + le32(quint32(kept)) + "WEBP");
            return {"webp", pieces, size};
        }
    }
    return {};
}

}  // namespace vs::walk
