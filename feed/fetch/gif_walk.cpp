#include "feed/fetch/download.h"
#include "feed/fetch/picture_walk.h"
#include "feed/limits.h"

#include <array>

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

// Counts the pixels a frame's LZW codes unpack to, as Qt's decoder reads
// them: the same table, grown by one string a code, the code size rising
// with it, a clear code starting over. Only the lengths of the strings are
// kept, so a code costs the same here whatever it unpacks to.
class LzwCount {
public:
    explicit LzwCount(int minimumCodeSize) : clear_(1 << minimumCodeSize), rootSize_(minimumCodeSize + 1)
    {
        lengths_.fill(1);
        restart();
    }

    // Reads the next byte of the codes; false once they end (the end code,
    // or one the decoder stops at).
    bool read(uchar byte)
    {
        bits_ |= quint32(byte) << held_;
        for (held_ += 8; held_ >= size_;) {
            const int next = int(bits_ & ((1u << size_) - 1));
            bits_ >>= size_;
            held_ -= size_;
            if (!code(next))
                return false;
        }
        return true;
    }
    qint64 pixels() const { return pixels_; }

private:
    static constexpr int kTableSize = 4096;

    void restart()
    {
        size_ = rootSize_;
        next_ = clear_ + 2;
        nextSize_ = 2 * clear_;
        first_ = true;
    }

    bool code(int code)
    {
        if (code == clear_) {
            restart();
            return true;
        }
        if (code == clear_ + 1)
            return false;
        if (first_) {
            first_ = false;
            previous_ = code;
            ++pixels_;
            return true;
        }
        // A code past the table is the last string and its first pixel once more.
        const bool known = code < next_;
        if (!known && previous_ >= next_)
            return false;
        const int length = known ? lengths_[size_t(code)] : lengths_[size_t(previous_)] + 1;
        pixels_ += length;
        if (next_ < kTableSize) {
            lengths_[size_t(next_)] = lengths_[size_t(previous_)] + 1;
            if (++next_ >= nextSize_ && nextSize_ < kTableSize) {
                nextSize_ *= 2;
                ++size_;
            }
        }
        previous_ = code;
        return true;
    }

    const int clear_;
    const int rootSize_;
    std::array<int, kTableSize> lengths_;
    int size_ = 0, next_ = 0, nextSize_ = 0, previous_ = 0;
    bool first_ = true;
    quint32 bits_ = 0;
    int held_ = 0;
    qint64 pixels_ = 0;
};

// Qt's decoder unpacks every code of a frame, those after its last pixel
// too, and 12 bits may unpack to 4 091 pixels: whether the frame's data at
// `at` (its code size, then sub-blocks) unpack to no more than `bound`.
bool unpacksWithin(FileWindow& file, qint64 at, qint64 bound)
{
    const uchar* p = file.at(at, 1);
    if (!p || *p < 1 || *p > 11)
        return false;  // a code size the decoder refuses, or one that would overflow its table
    LzwCount count(*p);
    for (++at; (p = file.at(at, 1)) && *p > 0; at += 1 + *p) {
        const qint64 length = *p;
        const uchar* block = file.at(at + 1, length);
        if (!block || CancelRequested())
            return false;
        for (qint64 i = 0; i < length; ++i)
            if (!count.read(block[i]) || count.pixels() > bound)
                return count.pixels() <= bound;
    }
    return count.pixels() <= bound;
}

}  // namespace

// Only the first frame is shown, so the walk ends with it, and the decoder
// sees the header, that frame with its graphic control (transparency) and
// the end: comments and application data (loop counts, XMP) of any size,
// and the frames after it, are never handed on, so nothing counts them.
// The decoder draws on the logical screen, or on the frame's extent when
// the screen is 0 x 0; both, and the frame, stay within the bound, and the
// frame's data unpack to no more than its pixels and a little.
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
        const qint64 codeSize = at + 10 + colourTableBytes(p[9]);
        const qint64 next = afterSubBlocks(file, codeSize + 1);
        if (next < 0 || !unpacksWithin(file, codeSize, width * height + limits::kMaxGifPixelsBeyondFrame))
            return {};
        return {"gif", {Range(0, header), control, Range(at, next - at), Written(";")}, drawn};
    }
    return {};
}

}  // namespace vs::walk
