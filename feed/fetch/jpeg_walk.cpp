#include "feed/fetch/picture_walk.h"
#include "feed/limits.h"

#include <algorithm>

namespace vs::walk {

namespace {

// What the marker walk of a JPEG finds before its decode is allowed.
struct JpegFacts {
    bool complete = false;  // an end marker (EOI) after whole segments and scans
    int scans = 0;
    QSize size;                   // of the largest frame
    qint64 coefficientBytes = 0;  // what a decode of more than one scan keeps
    Pieces pieces;                // the file without the segments left out
};

// Index of the marker that ends the entropy-coded data starting at
// from, or -1 when the data runs to the end. Inside it 0xFF is followed by
// 00 (a stuffed byte) or a restart marker D0-D7; anything else is a marker.
qint64 endOfScan(FileWindow& file, qint64 from)
{
    // One window at a time, overlapping by a byte so that what follows an
    // 0xFF is always in the window; memchr skips the runs without 0xFF.
    for (qint64 start = from; start + 1 < file.size(); start += FileWindow::kSize - 1) {
        const qint64 length = std::min(FileWindow::kSize, file.size() - start);
        const uchar* p = file.at(start, length);
        if (!p)
            return -1;
        for (qint64 i = 0; i + 1 < length; ++i) {
            const void* hit = std::memchr(p + i, 0xFF, size_t(length - 1 - i));
            if (!hit)
                break;
            i = static_cast<const uchar*>(hit) - p;
            const uchar next = p[i + 1];
            if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7))
                return start + i;
        }
    }
    return -1;
}

// Start of frame, any coding: C0-CF except DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(uchar m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// libjpeg keeps 64 two-byte coefficients for every block of every component,
// the blocks counted in whole MCUs as it allocates them.
qint64 coefficientBytes(const uchar* frame, qint64 length)
{
    if (length < 8)
        return 0;
    const qint64 height = (qint64(frame[3]) << 8) | frame[4];
    const qint64 width = (qint64(frame[5]) << 8) | frame[6];
    const int components = frame[7];
    if (length < 8 + 3 * components)
        return 0;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < components; ++c) {
        hMax = std::max(hMax, frame[9 + 3 * c] >> 4);
        vMax = std::max(vMax, frame[9 + 3 * c] & 0x0F);
    }
    const qint64 mcusAcross = (width + 8 * hMax - 1) / (8 * hMax);
    const qint64 mcusDown = (height + 8 * vMax - 1) / (8 * vMax);
    qint64 blocks = 0;
    for (int c = 0; c < components; ++c)
        blocks += mcusAcross * (frame[9 + 3 * c] >> 4) * mcusDown * (frame[9 + 3 * c] & 0x0F);
    return blocks * 64 * 2;
}

void readFrame(JpegFacts& facts, const uchar* frame, qint64 length)
{
    if (length < 7)
        return;
    const qint64 height = (qint64(frame[3]) << 8) | frame[4];
    const qint64 width = (qint64(frame[5]) << 8) | frame[6];
    // A height of 0 waits for a DNL marker, which libjpeg does not read;
    // the size stays empty and the picture is refused.
    if (width * height > qint64(facts.size.width()) * facts.size.height())
        facts.size = QSize(int(width), int(height));
    facts.coefficientBytes = std::max(facts.coefficientBytes, coefficientBytes(frame, length));
}

// Segments the decoder keeps whole in memory (comments as text, EXIF, ICC
// profiles, up to 64 KB each and as many as the file holds) and the other
// applications' data. None changes the pixels the card shows: the loader
// does not turn pictures by their EXIF. JFIF (APP0) and Adobe (APP14) say
// how the colours are coded, and libjpeg reads them without keeping them.
bool leftOut(uchar marker) { return marker == 0xFE || (marker >= 0xE1 && marker <= 0xEF && marker != 0xEE); }

// libjpeg pads a cut-off JPEG with grey and reports success, so the marker
// structure is walked to the first end marker (EOI). Whatever follows it
// (phone cameras append preview images and maker data) is not handed on; a
// thumbnail's EOI inside a header segment is skipped with its segment.
JpegFacts walkJpeg(FileWindow& file)
{
    JpegFacts facts;
    const uchar* p = file.at(0, 4);
    if (!p || p[0] != 0xFF || p[1] != 0xD8)
        return facts;
    qint64 i = 2, keptFrom = 0;
    while ((p = file.at(i, 2))) {
        if (p[0] != 0xFF)
            return facts;
        const uchar marker = p[1];
        i += 2;
        if (marker == 0xFF) {  // fill byte before a marker
            --i;
            continue;
        }
        if (marker == 0xD9) {
            facts.complete = true;
            facts.pieces += Range(keptFrom, i - keptFrom);
            return facts;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;  // no length follows
        if (!(p = file.at(i, 2)))
            return facts;
        const qint64 length = (qint64(p[0]) << 8) | p[1];
        if (length < 2 || !(p = file.at(i, length)))
            return facts;
        if (isFrameMarker(marker))
            readFrame(facts, p, length);
        if (leftOut(marker)) {
            facts.pieces += Range(keptFrom, i - 2 - keptFrom);
            keptFrom = i + length;
        }
        i += length;
        if (marker == 0xDA) {
            // Walking on would only count more of what is refused already.
            if (++facts.scans > limits::kMaxJpegScans || (i = endOfScan(file, i)) < 0)
                return facts;
        }
    }
    return facts;
}

}  // namespace

// Scans past the first keep every coefficient of the picture in memory.
Walked WalkJpeg(FileWindow& file)
{
    JpegFacts facts = walkJpeg(file);
    const bool bounded = facts.complete && !facts.size.isEmpty()
                         && qint64(facts.size.width()) * facts.size.height() <= limits::kMaxJpegPixels
                         && facts.scans <= limits::kMaxJpegScans
                         && (facts.scans <= 1 || facts.coefficientBytes <= limits::kMaxJpegCoefficientBytes);
    if (!bounded)
        return {};
    return {"jpeg", facts.pieces, facts.size};
}

}  // namespace vs::walk
