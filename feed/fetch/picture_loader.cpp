#include "feed/fetch/picture_loader.h"

#include "feed/fetch/download.h"
#include "feed/limits.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace vs {

namespace {

// What the marker walk of a JPEG finds before its decode is allowed.
struct JpegFacts {
    bool complete = false;  // an end marker (EOI) after whole segments and scans
    int scans = 0;
    qint64 coefficientBytes = 0;  // what a decode of more than one scan keeps
};

// Index of the marker that ends the entropy-coded data starting at
// from, or -1 when the data runs to the end. Inside it 0xFF is followed by
// 00 (a stuffed byte) or a restart marker D0-D7; anything else is a marker.
qsizetype endOfScan(const uchar* p, qsizetype size, qsizetype from)
{
    // memchr skips the long runs without 0xFF many bytes at a time.
    for (qsizetype i = from; i + 1 < size; ++i) {
        const void* hit = std::memchr(p + i, 0xFF, size_t(size - 1 - i));
        if (!hit)
            return -1;
        i = static_cast<const uchar*>(hit) - p;
        const uchar next = p[i + 1];
        if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7))
            return i;
    }
    return -1;
}

// Start of frame, any coding: C0-CF except DHT (C4), JPG (C8) and DAC (CC).
bool isFrameMarker(uchar m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// libjpeg keeps 64 two-byte coefficients for every block of every component,
// the blocks counted in whole MCUs as it allocates them.
qint64 coefficientBytes(const uchar* frame, qsizetype length)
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

// libjpeg pads a cut-off JPEG with grey and reports success, so the marker
// structure is walked to the first end marker (EOI). Whatever follows it
// (phone cameras append preview images and maker data) does not matter; a
// thumbnail's EOI inside a header segment is skipped with its segment.
JpegFacts walkJpeg(const uchar* p, qsizetype size)
{
    JpegFacts facts;
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return facts;
    qsizetype i = 2;
    while (i + 1 < size) {
        if (p[i] != 0xFF)
            return facts;
        const uchar marker = p[i + 1];
        i += 2;
        if (marker == 0xFF) {  // fill byte before a marker
            --i;
            continue;
        }
        if (marker == 0xD9) {
            facts.complete = true;
            return facts;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;  // no length follows
        if (i + 2 > size)
            return facts;
        const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
        if (length < 2 || i + length > size)
            return facts;
        if (isFrameMarker(marker))
            facts.coefficientBytes = std::max(facts.coefficientBytes, coefficientBytes(p + i, length));
        i += length;
        if (marker == 0xDA) {
            // Walking on would only count more of what is refused already.
            if (++facts.scans > limits::kMaxJpegScans || (i = endOfScan(p, size, i)) < 0)
                return facts;
        }
    }
    return facts;
}

// Scans past the first keep every coefficient of the picture in memory.
bool jpegDecodeBounded(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    JpegFacts facts;
    if (const uchar* mapped = f.map(0, f.size())) {
        facts = walkJpeg(mapped, f.size());
    } else {
        const QByteArray bytes = f.readAll();
        facts = walkJpeg(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    }
    return facts.complete && facts.scans <= limits::kMaxJpegScans
           && (facts.scans <= 1 || facts.coefficientBytes <= limits::kMaxJpegCoefficientBytes);
}

// The decoders read the file through this: once the end or the job's cancel
// asks, reads fail, the decoder takes it for the end of the data and a decode
// in progress is over within one buffer.
class CancellableFile final : public QFile {
public:
    using QFile::QFile;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        return CancelRequested() ? -1 : QFile::readData(data, maxSize);
    }
};

// What a news picture comes as. Others (TIFF, SVG, XPM, ...) have bombs of
// their own that no pixel count bounds, and no portal sends them.
bool isNewsPictureFormat(const QByteArray& format)
{
    return format == "jpeg" || format == "png" || format == "gif" || format == "webp" || format == "bmp";
}

}  // namespace

QImage LoadPicture(const QString& file, QSize shownSize, qreal devicePixelRatio)
{
    const QSize target = (QSizeF(shownSize) * devicePixelRatio).toSize();
    if (target.isEmpty() || CancelRequested())
        return {};
    // Qt's process-wide allocation limit stays at its default: the bounds
    // below are far tighter for every format allowed.
    CancellableFile device(file);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&device);
    const QSize claimed = reader.size();
    const QByteArray format = reader.format();
    const bool jpeg = format == "jpeg";
    if (!reader.canRead() || !claimed.isValid() || !isNewsPictureFormat(format)
        || qint64(claimed.width()) * claimed.height()
               > (jpeg ? limits::kMaxJpegPixels : limits::kMaxWholeDecodePixels))
        return {};
    if (jpeg && !jpegDecodeBounded(file))
        return {};
    // Let the decoder shrink cheaply (JPEG does it in the DCT) to about twice
    // the shown size; the final smooth pass gives the exact size.
    const QSize decodeSize = (target * 2).boundedTo(claimed);
    if (decodeSize != claimed && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(decodeSize);
    const QImage decoded = reader.read();
    // A decode cut short by the end is not a picture.
    if (decoded.isNull() || CancelRequested())
        return {};
    QImage shown = decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(devicePixelRatio);
    return shown;
}

}  // namespace vs
