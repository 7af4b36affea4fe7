#include "feed/picture_loader.h"

#include <QFile>
#include <QImageReader>

#include <mutex>

namespace vs {

namespace {

// Far above any news photo, far below what a hostile header can claim.
constexpr qint64 kMaxPixels = 50'000'000;
constexpr int kAllocationLimitMb = 256;

// libjpeg pads a cut-off JPEG with grey and reports success; a complete one
// ends with the EOI marker, possibly followed by a little padding.
bool jpegLooksComplete(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 tail = qMin<qint64>(f.size(), 4096);
    f.seek(f.size() - tail);
    return f.read(tail).contains("\xFF\xD9");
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
