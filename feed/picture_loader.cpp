#include "feed/picture_loader.h"

#include <QFile>

#include <cstring>
#include <QImageReader>

#include <mutex>

namespace vs {

namespace {

// Far above any news photo, far below what a hostile header can claim.
constexpr qint64 kMaxPixels = 50'000'000;
constexpr int kAllocationLimitMb = 256;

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

// libjpeg pads a cut-off JPEG with grey and reports success, so the marker
// structure is walked to the first end marker (EOI). Whatever follows it
// (phone cameras append preview images and maker data) does not matter; a
// thumbnail's EOI inside a header segment is skipped with its segment.
bool jpegStructureComplete(const uchar* p, qsizetype size)
{
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    qsizetype i = 2;
    while (i + 1 < size) {
        if (p[i] != 0xFF)
            return false;
        const uchar marker = p[i + 1];
        i += 2;
        if (marker == 0xFF) {  // fill byte before a marker
            --i;
            continue;
        }
        if (marker == 0xD9)
            return true;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;  // no length follows
        if (i + 2 > size)
            return false;
        const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
        if (length < 2 || i + length > size)
            return false;
        i += length;
        if (marker == 0xDA && (i = endOfScan(p, size, i)) < 0)
            return false;
    }
    return false;
}

bool jpegLooksComplete(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (const uchar* mapped = f.map(0, f.size()))
        return jpegStructureComplete(mapped, f.size());
    const QByteArray bytes = f.readAll();
    return jpegStructureComplete(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

}  // namespace

QImage LoadPicture(const QString& file, QSize shownSize, qreal devicePixelRatio)
{
    const QSize target = (QSizeF(shownSize) * devicePixelRatio).toSize();
    if (target.isEmpty())
        return {};
    // Process-wide; pinned once, before the first decode, since loads may run on workers.
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kAllocationLimitMb); });
    QImageReader reader(file);
    const QSize claimed = reader.size();
    if (!reader.canRead() || !claimed.isValid()
        || qint64(claimed.width()) * claimed.height() > kMaxPixels)
        return {};
    if (reader.format() == "jpeg" && !jpegLooksComplete(file))
        return {};
    // Let the decoder shrink cheaply (JPEG does it in the DCT) to about twice
    // the shown size; the final smooth pass gives the exact size.
    const QSize decodeSize = (target * 2).boundedTo(claimed);
    if (decodeSize != claimed && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(decodeSize);
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return {};
    QImage shown = decoded.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(devicePixelRatio);
    return shown;
}

}  // namespace vs
