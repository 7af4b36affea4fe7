#pragma once

// Pictures whose headers claim what no news picture needs, made small in
// the tests that use them rather than kept as files.
#include "feed/limits.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include <zlib.h>

// The tables read one fixture: VS_TESTDATA_DIR is the tests folder.

namespace vs::test {

// Encoded by Qt's own writer: "jpg", "png", "webp" or "bmp".
inline QByteArray written(const QImage& img, const char* format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(img);
    return bytes;
}

// Left half red, right half blue, so a stretched result can be checked.
inline QByteArray redBlue(const char* format, QSize size = {600, 400})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return written(img, format);
}

inline QImage solid(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    return img;
}

inline QByteArray progressive(QSize size = {600, 400})
{
    // A busy picture: every scan of a flat one would be a few bytes long.
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(true);
    writer.write(img);
    return bytes;
}

// Rewrites the size that a JPEG's frame header claims: frameMarker is
// "\xFF\xC0" for a baseline one, "\xFF\xC2" for a progressive one. Empty
// when the header is not there.
inline QByteArray claimingSize(QByteArray jpeg, const char* frameMarker, int width, int height)
{
    const qsizetype sof = jpeg.indexOf(frameMarker);
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// `count` segments of the largest size right after the start marker, each
// its prefix and then filler.
inline QByteArray withSegments(const QByteArray& jpeg, uchar marker, const QByteArray& prefix, int count)
{
    const QByteArray segment = QByteArray(1, char(0xFF)) + char(marker) + "\xFF\xFF" + prefix
                               + QByteArray(0xFFFF - 2 - prefix.size(), 'm');
    return jpeg.left(2) + segment.repeated(count) + jpeg.mid(2);
}

// A progressive JPEG claiming another size, with the same sampling for every
// component (0x11 is 4:4:4, 0x22 the first component of a 4:2:0 one). The
// scans stay as they were.
inline QByteArray progressiveClaiming(int width, int height, uchar sampling)
{
    QByteArray jpeg = claimingSize(progressive(), "\xFF\xC2", width, height);
    if (!jpeg.isEmpty())
        jpeg[jpeg.indexOf("\xFF\xC2") + 11] = char(sampling);
    return jpeg;
}

// The last scan (a refinement) written again until the file has `scans` in all.
inline QByteArray withScans(QByteArray jpeg, int scans)
{
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    const QByteArray scan = jpeg.mid(last, end - last);
    const int written = int(jpeg.count("\xFF\xDA"));
    return jpeg.insert(end, scan.repeated(qMax(0, scans - written)));
}

// A GIF of one pixel whose logical screen is width x height, with a first
// frame of frameWidth x frameHeight that still holds that one pixel.
inline QByteArray gifScreen(int width, int height, int frameWidth = 1, int frameHeight = 1)
{
    const auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    return "GIF89a" + le16(width) + le16(height) + QByteArray("\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00", 9)
           + QByteArray("\x2C\0\0\0\0", 5) + le16(frameWidth) + le16(frameHeight)
           + QByteArray("\x00\x02\x02\x44\x01\x00\x3B", 7);
}

// --- PNG ---

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

inline QByteArray zlibPacked(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray packed(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    packed.resize(qsizetype(size));
    return packed;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    return be32(quint32(data.size())) + body + be32(crc);
}

inline const QByteArray& pngSignature()
{
    static const QByteArray signature("\x89PNG\r\n\x1A\n", 8);
    return signature;
}

inline QByteArray pngHeader(quint32 width, quint32 height, int depth = 8, int colourType = 2, bool interlaced = false)
{
    return pngChunk("IHDR", be32(width) + be32(height) + char(depth) + char(colourType) + QByteArray(2, '\0')
                                + char(interlaced ? 1 : 0));
}

// A black picture of any size and depth, its rows packed by zlib; colourType
// 2 is RGB, 6 RGBA.
inline QByteArray pngBlack(int width, int height, int depth = 8, int colourType = 2)
{
    const int channels = colourType == 6 ? 4 : 3;
    const QByteArray rows(qsizetype(height) * (1 + qsizetype(width) * channels * depth / 8), '\0');
    return pngSignature() + pngHeader(width, height, depth, colourType) + pngChunk("IDAT", zlibPacked(rows))
           + pngChunk("IEND", {});
}

// A zlib stream that unpacks to `bytes` zeros, made in a moment however many:
// one flushed block of a mebibyte of zeros, repeated (what it refers back to
// is zeros either way), then the end with the checksum of them all.
inline QByteArray zlibZeros(qint64 bytes)
{
    constexpr qint64 unit = 1 << 20;
    static const QByteArray zeros(unit, '\0');
    z_stream z{};
    deflateInit(&z, 9);
    const auto deflated = [&z](qint64 n, int flush) {
        QByteArray out(qsizetype(compressBound(uLong(n)) + 64), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(n);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.resize(out.size() - qsizetype(z.avail_out));
        return out;
    };
    QByteArray stream = deflated(std::min(bytes, unit), Z_SYNC_FLUSH);
    qint64 left = bytes - std::min(bytes, unit);
    if (left >= unit) {
        stream += deflated(unit, Z_SYNC_FLUSH).repeated(qsizetype(left / unit));
        left %= unit;
    }
    stream += deflated(left, Z_FINISH);
    deflateEnd(&z);
    // Adler-32 of n zeros: the sum of bytes stays 1, the sum of sums is n.
    stream.chop(4);
    return stream + be32(quint32(bytes % 65521) << 16 | 1);
}

// A PNG whose image data, in one chunk, unpacks to `inflated` zeros: exactly
// its rows gives a black picture, more is data beyond it.
inline QByteArray pngOfZeros(quint32 width, quint32 height, int depth, int colourType, bool interlaced, qint64 inflated)
{
    return pngSignature() + pngHeader(width, height, depth, colourType, interlaced)
           + pngChunk("IDAT", zlibZeros(inflated)) + pngChunk("IEND", {});
}

// The bytes of a picture's rows as the PNG standard draws its interlace:
// every pixel is counted into the pass its place in the 8 x 8 pattern gives,
// and each row a pass has starts with its filter byte.
inline qint64 pngRowBytes(int width, int height, int bitsPerPixel, bool interlaced)
{
    if (!interlaced)
        return qint64(height) * (1 + (qint64(width) * bitsPerPixel + 7) / 8);
    static const int pattern[8][8] = {
        {1, 6, 4, 6, 2, 6, 4, 6}, {7, 7, 7, 7, 7, 7, 7, 7}, {5, 6, 5, 6, 5, 6, 5, 6}, {7, 7, 7, 7, 7, 7, 7, 7},
        {3, 6, 4, 6, 3, 6, 4, 6}, {7, 7, 7, 7, 7, 7, 7, 7}, {5, 6, 5, 6, 5, 6, 5, 6}, {7, 7, 7, 7, 7, 7, 7, 7}};
    qint64 bytes = 0;
    for (int y = 0; y < height; ++y) {
        qint64 inPass[8] = {};
        for (int x = 0; x < std::min(width, 8); ++x)
            inPass[pattern[y % 8][x]] += (width - x + 7) / 8;
        for (int pass = 1; pass <= 7; ++pass)
            bytes += inPass[pass] ? 1 + (inPass[pass] * bitsPerPixel + 7) / 8 : 0;
    }
    return bytes;
}

// png with chunks put right after its header, where writers put metadata.
inline QByteArray pngWith(const QByteArray& png, const QByteArray& chunks)
{
    return png.left(8 + 25) + chunks + png.mid(8 + 25);
}

// A compressed text chunk that unpacks to `unpacked` bytes of one letter:
// libpng unpacks up to 8 MB of each and keeps up to 999 of them.
inline QByteArray zTxt(int unpacked)
{
    return pngChunk("zTXt", QByteArray("Comment\0\0", 9) + zlibPacked(QByteArray(unpacked, 'a')));
}

inline QByteArray iTxt(int unpacked)
{
    return pngChunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + zlibPacked(QByteArray(unpacked, 'a')));
}

// An ICC profile of `bytes`, its header valid enough that libpng unpacks
// all of it and hands it on; the rest is zeros.
inline QByteArray iccProfile(quint32 bytes)
{
    QByteArray profile(qsizetype(bytes), '\0');
    const QByteArray header = be32(bytes) + "none" + be32(0x04300000) + "mntr" + "RGB " + "XYZ ";
    profile.replace(0, header.size(), header);
    profile.replace(36, 4, "acsp");
    profile.replace(68, 12, be32(0xF6D6) + be32(0x10000) + be32(0xD32D));  // D50
    return profile;
}

inline QByteArray iCcp(quint32 profileBytes)
{
    return pngChunk("iCCP", QByteArray("icc\0\0", 5) + zlibPacked(iccProfile(profileBytes)));
}

// The same picture with a header that claims another size.
inline QByteArray pngClaiming(const QByteArray& png, quint32 width, quint32 height)
{
    return png.left(8) + pngHeader(width, height, png[8 + 16], png[8 + 17]) + png.mid(8 + 25);
}

// --- GIF ---

#ifdef VS_TESTDATA_DIR
// First frame left red, right blue; the second green.
inline QByteArray twoFrames()
{
    QFile f(QStringLiteral(VS_TESTDATA_DIR "/feed/fetch/pictures/two-frames.gif"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
#endif

// An extension block (label 0xFE a comment, 0xFF an application's) whose
// payload runs in sub-blocks of 255 bytes.
inline QByteArray gifExtension(uchar label, const QByteArray& payload)
{
    QByteArray block = QByteArray("\x21", 1) + char(label);
    for (qsizetype at = 0; at < payload.size(); at += 255) {
        const QByteArray part = payload.mid(at, 255);
        block += char(part.size()) + part;
    }
    return block + '\0';
}

// Where the blocks of a GIF start, after its header and global colour table.
inline qsizetype gifBlocksStart(const QByteArray& gif)
{
    const auto flags = uchar(gif[10]);
    return 13 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0);
}

inline QByteArray gifWithBlocksFirst(const QByteArray& gif, const QByteArray& blocks)
{
    return QByteArray(gif).insert(gifBlocksStart(gif), blocks);
}

// The last frame (from its graphic control extension) written again until
// `frames` follow the first.
inline QByteArray gifWithFrames(const QByteArray& gif, int frames)
{
    const qsizetype last = gif.lastIndexOf("\x21\xF9");
    const QByteArray frame = gif.mid(last, gif.size() - 1 - last);
    return gif.left(gif.size() - 1) + frame.repeated(frames) + ';';
}

// A GIF of a 2-bit palette whose one frame's data unpacks to about `pixels`
// pixels of colour 0, written as LZW writes it at its most compact: each
// code one longer than the last until the table is full, then the longest
// one again and again, each 12 bits long and 4 091 pixels.
inline QByteArray gifUnpackingTo(int width, int height, qint64 pixels)
{
    QByteArray data;
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](int code, int size) {
        bits |= quint32(code) << held;
        for (held += size; held >= 8; held -= 8, bits >>= 8)
            data += char(bits & 0xFF);
    };
    const int clear = 4;
    int size = 3, next = clear + 2;
    put(clear, size);
    put(0, size);
    qint64 drawn = 1;
    int length = 1;  // of the code written last
    while (drawn < pixels) {
        if (next < 4096) {
            put(next, size);
            length += 1;
            if (++next == (1 << size) && size < 12)
                ++size;
        } else {
            put(4095, 12);
        }
        drawn += length;
    }
    put(clear + 1, size);
    if (held > 0)
        data += char(bits & 0xFF);
    const auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    QByteArray gif = "GIF89a" + le16(width) + le16(height) + QByteArray("\x81\x00\x00", 3)
                     + QByteArray("\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF", 12)
                     + QByteArray("\x2C\0\0\0\0", 5) + le16(width) + le16(height) + QByteArray("\x00\x02", 2);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray part = data.mid(at, 255);
        gif += char(part.size()) + part;
    }
    return gif + QByteArray("\0;", 2);
}

// --- WebP ---

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray le24(quint32 v) { return le32(v).left(3); }

inline QByteArray riffChunk(const char* fourcc, const QByteArray& data)
{
    return QByteArray(fourcc, 4) + le32(quint32(data.size())) + data + QByteArray(data.size() % 2, '\0');
}

inline QByteArray webpOf(const QByteArray& chunks) { return "RIFF" + le32(quint32(4 + chunks.size())) + "WEBP" + chunks; }

// The whole image chunk ("VP8 " or "VP8L") of a simple WebP as Qt writes it.
inline QByteArray webpImageChunk(const QByteArray& webp) { return webp.mid(12); }

enum WebpFlag : uchar { kAnimation = 0x02, kXmp = 0x04, kExif = 0x08, kAlpha = 0x10, kIcc = 0x20 };

inline QByteArray vp8x(uchar flags, int width, int height)
{
    return riffChunk("VP8X", QByteArray(1, char(flags)) + QByteArray(3, '\0') + le24(width - 1) + le24(height - 1));
}

// The picture of a simple WebP in the extended layout, with a colour
// profile, EXIF and XMP of the sizes given around it.
inline QByteArray webpWithMetadata(const QByteArray& webp, QSize size, int icc, int exif, int xmp)
{
    return webpOf(vp8x(kIcc | kExif | kXmp, size.width(), size.height()) + riffChunk("ICCP", iccProfile(icc))
                  + webpImageChunk(webp) + riffChunk("EXIF", QByteArray(exif, 'e'))
                  + riffChunk("XMP ", QByteArray(xmp, 'x')));
}

// An animation of `frames` frames, each the picture of a simple WebP.
inline QByteArray webpAnimated(const QByteArray& webp, QSize size, int frames)
{
    const QByteArray frame = riffChunk("ANMF", le24(0) + le24(0) + le24(size.width() - 1) + le24(size.height() - 1)
                                                   + le24(100) + '\0' + webpImageChunk(webp));
    return webpOf(vp8x(kAnimation, size.width(), size.height()) + riffChunk("ANIM", QByteArray(6, '\0'))
                  + frame.repeated(frames));
}

// A lossy simple WebP whose frame header claims another size (up to 16383).
inline QByteArray webpClaiming(QByteArray webp, int width, int height)
{
    const qsizetype at = webp.indexOf("\x9D\x01\x2A") + 3;
    webp.replace(at, 4, le32(quint32(width) | quint32(height) << 16));
    return webp;
}

// --- BMP ---

inline QByteArray bmpClaiming(QByteArray bmp, qint32 width, qint32 height)
{
    bmp.replace(18, 8, le32(quint32(width)) + le32(quint32(height)));
    return bmp;
}

// An 8-bit (RLE8) or 4-bit (RLE4) run-length BMP of width x height whose
// runs are `rle` as given, with a palette of red (0) and blue (1).
inline QByteArray bmpRle(int width, int height, int bits, const QByteArray& rle)
{
    const QByteArray palette = le32(0x00FF0000) + le32(0x000000FF);
    const quint32 offset = 14 + 40 + quint32(palette.size());
    const QByteArray info = le32(40) + le32(quint32(width)) + le32(quint32(height)) + QByteArray("\1\0", 2)
                            + char(bits) + '\0' + le32(bits == 8 ? 1 : 2) + le32(quint32(rle.size())) + le32(2835)
                            + le32(2835) + le32(2) + le32(2);
    return "BM" + le32(offset + quint32(rle.size())) + le32(0) + le32(offset) + info + palette + rle;
}

// Runs that draw the left half of each row red and the right half blue.
inline QByteArray rleRedBlue(int width, int height, int bits)
{
    const char red = 0, blue = char(bits == 8 ? 1 : 0x11);
    QByteArray row;
    for (int left = width / 2; left > 0; left -= 255)
        row += char(std::min(left, 255)) + QByteArray(1, red);
    for (int right = width - width / 2; right > 0; right -= 255)
        row += char(std::min(right, 255)) + QByteArray(1, blue);
    return (row + QByteArray(2, '\0')).repeated(height) + QByteArray("\0\1", 2);
}

// Runs that move nowhere: delta escapes of (0, 0), `bytes` of them.
inline QByteArray rleStandingStill(qsizetype bytes) { return QByteArray("\0\2\0\0", 4).repeated(bytes / 4); }

// --- Tables: per format, files built to cost what no news picture needs,
// with pictures at the bounds beside them. The loader's test and the
// pictures benchmark both walk them. ---

enum class Outcome { Refused, Shown, Either };

struct HostilePicture {
    const char* name;
    QByteArray bytes;
    Outcome outcome;
};

// Without the marker walk the first three decode for minutes or take
// hundreds of MB. Qt keeps every comment, EXIF and ICC segment whole:
// the last two took 80 and 50 MB each, six at once 480 MB.
inline std::vector<HostilePicture> HostileJpegs()
{
    // 3264 x 2448 at 4:2:0 keeps just under the coefficient bound.
    const QByteArray atCoefficientBound = progressiveClaiming(3264, 2448, 0x22);
    const QByteArray jpeg = redBlue("jpg");
    const char* baseline = "\xFF\xC0";
    return {
        {"many-scans.jpg", withScans(atCoefficientBound, 10000), Outcome::Refused},
        {"scans-beyond-bound.jpg", withScans(progressive(), limits::kMaxJpegScans + 1), Outcome::Refused},
        {"huge-progressive-444.jpg", progressiveClaiming(7000, 7000, 0x11), Outcome::Refused},
        {"progressive-444-12M.jpg", progressiveClaiming(4000, 3000, 0x11), Outcome::Refused},
        {"huge-baseline.jpg", claimingSize(jpeg, baseline, 7000, 7000), Outcome::Refused},
        {"scans-at-bound.jpg", withScans(atCoefficientBound, limits::kMaxJpegScans), Outcome::Either},
        {"baseline-at-bound.jpg", claimingSize(jpeg, baseline, 4000, 4000), Outcome::Either},
        {"comments-16m.jpg", withSegments(jpeg, 0xFE, "", 250), Outcome::Shown},
        {"icc-profile-16m.jpg", withSegments(jpeg, 0xE2, QByteArray("ICC_PROFILE\0\1\1", 14), 250), Outcome::Shown},
    };
}

// Qt's reader unpacks every text chunk for the size alone, up to 8 MB each:
// eight zTXt or iTXt chunks took 3 s and 300 MB before the decode began.
inline std::vector<HostilePicture> HostilePngs()
{
    const QByteArray png = redBlue("png");
    const QByteArray text = pngChunk("tEXt", QByteArray("Comment\0x", 9));
    const int chunkBound = limits::kMaxPngChunks;
    const qint64 rows = pngRowBytes(600, 400, 24, false), beyond = limits::kMaxPngBytesBeyondRows;
    return {
        {"ztxt-bomb.png", pngWith(png, zTxt(7'900'000).repeated(8)), Outcome::Shown},
        {"itxt-bomb.png", pngWith(png, iTxt(7'900'000).repeated(8)), Outcome::Shown},
        {"iccp-bomb.png", pngWith(png, iCcp(7'900'000).repeated(8)), Outcome::Shown},
        // Three chunks of its own: header, data, end.
        {"chunks-at-bound.png", pngWith(pngBlack(60, 40), text.repeated(chunkBound - 3)), Outcome::Shown},
        {"chunks-beyond-bound.png", pngWith(pngBlack(60, 40), text.repeated(chunkBound - 2)), Outcome::Refused},
        {"header-claims-30000.png", pngClaiming(png, 30000, 30000), Outcome::Refused},
        {"header-claims-4G.png", pngClaiming(png, 0xFFFFFFFF, 1), Outcome::Refused},
        {"header-claims-4G-square.png", pngClaiming(png, 0xFFFFFFFF, 0xFFFFFFFF), Outcome::Refused},
        {"beyond-bound.png", pngBlack(2001, 2000), Outcome::Refused},
        {"at-bound.png", pngBlack(2000, 2000), Outcome::Shown},
        {"at-bound-rgba.png", pngBlack(2000, 2000, 8, 6), Outcome::Shown},
        // A pixel of 16-bit samples counts four times.
        {"16-bit-beyond-bound.png", pngBlack(1001, 1000, 16, 6), Outcome::Refused},
        {"16-bit-at-bound.png", pngBlack(1000, 1000, 16, 6), Outcome::Shown},
        {"cut-before-end.png", png.chopped(12), Outcome::Refused},
        {"unknown-critical-chunk.png", pngWith(png, pngChunk("CRIT", "x")), Outcome::Refused},
        {"chunk-beyond-file.png", pngWith(png, be32(0x7FFFFFF0) + "tEXt"), Outcome::Refused},
        {"data-before-header.png", pngSignature() + png.mid(8 + 25, 100), Outcome::Refused},
        // libpng unpacks the image data to its end, what follows the last row too.
        {"data-unpacks-15g.png", pngOfZeros(1, 1, 8, 2, false, 15LL << 30), Outcome::Refused},
        {"data-unpacks-15g-at-bound.png", pngOfZeros(2000, 2000, 8, 6, false, 15LL << 30), Outcome::Refused},
        {"data-beyond-rows.png", pngOfZeros(600, 400, 8, 2, false, rows + beyond + 1), Outcome::Refused},
        {"data-a-little-beyond-rows.png", pngOfZeros(600, 400, 8, 2, false, rows + beyond), Outcome::Shown},
        {"interlaced-at-bound.png", pngOfZeros(2000, 2000, 8, 6, true, pngRowBytes(2000, 2000, 32, true)),
         Outcome::Shown},
        {"interlaced-beyond-rows.png", pngOfZeros(2000, 2000, 8, 6, true, pngRowBytes(2000, 2000, 32, true) + beyond + 1),
         Outcome::Refused},
        // Rows of 1-bit pixels, and passes with no pixels at all.
        {"interlaced-odd-1-bit-beyond-rows.png", pngOfZeros(13, 3, 1, 0, true, pngRowBytes(13, 3, 1, true) + beyond + 1),
         Outcome::Refused},
        {"interlaced-odd-1-bit.png", pngOfZeros(13, 3, 1, 0, true, pngRowBytes(13, 3, 1, true) + beyond), Outcome::Shown},
    };
}

#ifdef VS_TESTDATA_DIR
// Qt reads a GIF's blocks to its end for the size; the walk stops at the
// first frame, and comments or application data of any size stay behind.
inline std::vector<HostilePicture> HostileGifs()
{
    const QByteArray gif = twoFrames();
    const QByteArray comment = gifExtension(0xFE, QByteArray(15'000'000, 'c'));
    return {
        {"huge-screen.gif", gifScreen(7000, 7000), Outcome::Refused},
        {"screen-beyond-bound.gif", gifScreen(2001, 2000), Outcome::Refused},
        {"frame-beyond-screen.gif", gifScreen(10, 10, 7000, 7000), Outcome::Either},
        {"frame-beyond-bound-on-no-screen.gif", gifScreen(0, 0, 2001, 2000), Outcome::Refused},
        {"screen-at-bound.gif", gifScreen(2000, 2000), Outcome::Shown},
        {"comment-15m.gif", gifWithBlocksFirst(gif, comment), Outcome::Shown},
        {"application-15m.gif", gifWithBlocksFirst(gif, gifExtension(0xFF, "XMP DataXMP" + comment)), Outcome::Shown},
        {"comments-5m.gif", gifWithBlocksFirst(gif, gifExtension(0xFE, "c").repeated(5'000'000)), Outcome::Shown},
        {"frames-200k.gif", gifWithFrames(gif, 200'000), Outcome::Shown},
        {"cut-in-first-frame.gif", gif.left(gif.indexOf(',') + 40), Outcome::Refused},
        {"comment-without-end.gif", gif.left(gifBlocksStart(gif)) + "\x21\xFE\xFF" + QByteArray(300, 'c'),
         Outcome::Refused},
        {"no-frame.gif", gif.left(gifBlocksStart(gif)) + ';', Outcome::Refused},
        // Qt's decoder unpacks every code of the frame, those past its last pixel too.
        {"lzw-unpacks-40g.gif", gifUnpackingTo(1, 1, 40'000'000'000), Outcome::Refused},
        {"lzw-beyond-frame.gif", gifUnpackingTo(2000, 2000, 4'000'000 + limits::kMaxGifPixelsBeyondFrame + 4096),
         Outcome::Refused},
        {"lzw-at-frame.gif", gifUnpackingTo(2000, 2000, 4'000'000), Outcome::Shown},
    };
}
#endif

// Colour profiles, EXIF and XMP are stored whole, so only the download cap
// bounds them; an animation's every frame is demuxed for the first.
inline std::vector<HostilePicture> HostileWebps()
{
    const QByteArray webp = redBlue("webp");
    QByteArray riffBeyondFile = webp;
    riffBeyondFile.replace(4, 4, le32(quint32(webp.size() + 1000)));
    const QByteArray frame16000 = riffChunk("ANMF", le24(0) + le24(0) + le24(15999) + le24(15999) + le24(100) + '\0'
                                                        + webpImageChunk(webp));
    const QByteArray loop = riffChunk("ANIM", QByteArray(6, '\0'));
    return {
        {"metadata-15m.webp", webpWithMetadata(webp, {600, 400}, 5'000'000, 5'000'000, 5'000'000), Outcome::Shown},
        {"frames-16m.webp", webpAnimated(webp, {600, 400}, 16'000'000 / int(webp.size())), Outcome::Shown},
        {"riff-beyond-file.webp", riffBeyondFile, Outcome::Refused},
        {"bitstream-claims-16383.webp", webpClaiming(webp, 16383, 16383), Outcome::Refused},
        {"canvas-beyond-bound.webp", webpOf(vp8x(0, 2001, 2000) + webpImageChunk(webp)), Outcome::Refused},
        {"frame-beyond-bound.webp", webpOf(vp8x(kAnimation, 600, 400) + loop + frame16000), Outcome::Refused},
        {"at-bound.webp", written(solid({2000, 2000}), "webp"), Outcome::Shown},
    };
}

inline std::vector<HostilePicture> HostileBmps()
{
    const QByteArray bmp = redBlue("bmp", {60, 40});
    // Runs of one pixel each and the end of every row: the most any writer needs.
    const qsizetype rleBound = limits::kMaxBmpRleBytesPerPixel * 2000 * 2000 + 2 * 2000 + 2;
    return {
        {"claims-30000.bmp", bmpClaiming(bmp, 30000, 30000), Outcome::Refused},
        {"claims-30000-top-down.bmp", bmpClaiming(bmp, 30000, -30000), Outcome::Refused},
        {"beyond-bound.bmp", bmpClaiming(bmp, 2001, 2000), Outcome::Refused},
        {"at-bound.bmp", written(solid({2000, 2000}), "bmp"), Outcome::Shown},
        {"at-bound-top-down.bmp", bmpClaiming(written(solid({2000, 2000}), "bmp"), 2000, -2000), Outcome::Shown},
        // Qt's decoder reads run-length data a byte at a time until it ends.
        {"rle8-standing-still-16m.bmp", bmpRle(2000, 2000, 8, rleStandingStill(16'000'000)), Outcome::Refused},
        {"rle4-standing-still-16m.bmp", bmpRle(2000, 2000, 4, rleStandingStill(16'000'000)), Outcome::Refused},
        {"rle8-standing-still-at-bound.bmp", bmpRle(2000, 2000, 8, rleStandingStill(rleBound)), Outcome::Shown},
        {"rle4-at-bound.bmp", bmpRle(2000, 2000, 4, rleRedBlue(2000, 2000, 4)), Outcome::Shown},
    };
}

}  // namespace vs::test
