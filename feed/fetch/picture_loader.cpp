#include "feed/fetch/picture_loader.h"

#include "feed/fetch/download.h"
#include "feed/fetch/picture_crop.h"
#include "feed/fetch/picture_walk.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace vs {

namespace {

// The walked pieces of a picture read as one file. Once the end or the job's
// cancel asks, reads fail, the decoder takes it for the end of the data and
// a decode in progress is over within one buffer. Decoders that read a byte
// at a time (Qt's BMP and GIF readers) read from a window of the pieces kept
// here: the device's position is its own, as a QBuffer's, so QIODevice's
// buffer cannot stand in.
class PieceDevice final : public QIODevice {
public:
    PieceDevice(QIODevice& file, walk::Pieces pieces) : file_(file), pieces_(std::move(pieces))
    {
        for (const walk::Piece& piece : pieces_)
            ends_.push_back(size_ += piece.length);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (CancelRequested())
            return -1;
        const qint64 at = pos();
        if (maxSize >= kWindowBytes)
            return readPieces(data, at, maxSize);
        if (at < windowFrom_ || at + maxSize > windowFrom_ + window_.size()) {
            window_.resize(kWindowBytes);
            const qint64 got = readPieces(window_.data(), at, kWindowBytes);
            window_.resize(qMax<qint64>(0, got));
            windowFrom_ = at;
        }
        const qint64 n = qMin(maxSize, windowFrom_ + window_.size() - at);
        if (n <= 0)
            return -1;
        std::memcpy(data, window_.constData() + (at - windowFrom_), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 kWindowBytes = 16 * 1024;

    qint64 readPieces(char* data, qint64 at, qint64 maxSize)
    {
        qint64 done = 0;
        auto i = std::upper_bound(ends_.begin(), ends_.end(), at) - ends_.begin();
        for (; done < maxSize && i < pieces_.size(); ++i) {
            const walk::Piece& piece = pieces_[i];
            const qint64 from = at - (ends_[i] - piece.length);
            const qint64 n = std::min(maxSize - done, piece.length - from);
            if (!piece.written.isEmpty())
                std::memcpy(data + done, piece.written.constData() + from, size_t(n));
            else if (!file_.seek(piece.from + from) || file_.read(data + done, n) != n)
                return done ? done : -1;
            done += n;
            at += n;
        }
        return done;
    }

    QIODevice& file_;
    walk::Pieces pieces_;
    QList<qint64> ends_;
    qint64 size_ = 0;
    QByteArray window_;
    qint64 windowFrom_ = 0;
};

// Lets the decoder shrink cheaply (JPEG does it in the DCT) to about twice
// the shown size, in the picture's own proportions: the frame is filled and
// what overhangs it is cut around the centre, so no picture is squeezed. A
// strip far longer than the frame (the overhang more than what shows) is
// cut by the decoder instead, which then holds only the part shown: shrunk
// whole, a narrow one would not shrink at all.
void askForTheShownPart(QImageReader& reader, QSize size, QSize target)
{
    const QRect shownPart = CropToFill(target, size);
    const auto area = [](QSize s) { return qint64(s.width()) * s.height(); };
    const bool cutFirst = 2 * area(shownPart.size()) < area(size);
    if (cutFirst)
        reader.setClipRect(shownPart);
    const QSize read = cutFirst ? shownPart.size() : size;
    const QSize decodeSize = read.scaled(target * 2, Qt::KeepAspectRatioByExpanding).boundedTo(read);
    if (decodeSize != read && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(decodeSize);
}

QImage loadFrom(QIODevice& f, QSize target, qreal devicePixelRatio)
{
    walk::FileWindow window(f);
    walk::Walked walked = walk::WalkPicture(window);
    if (walked.pieces.isEmpty())
        return {};
    // Qt's process-wide allocation limit stays at its default: the walk's
    // bounds are far tighter for every format allowed.
    PieceDevice device(f, std::move(walked.pieces));
    QImageReader reader(&device, walked.format);
    if (!reader.canRead())
        return {};
    askForTheShownPart(reader, walked.size, target);
    const QImage decoded = reader.read();
    // A decode cut short by the end is not a picture.
    if (decoded.isNull() || CancelRequested())
        return {};
    // Scaled before it is cut, so that no copy of a whole decode is made.
    QImage shown = decoded.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    shown = shown.copy(CropToFill(target, shown.size()));
    shown.setDevicePixelRatio(devicePixelRatio);
    return shown;
}

}  // namespace

QImage LoadPicture(const QString& file, QSize shownSize, qreal devicePixelRatio)
{
    const QSize target = (QSizeF(shownSize) * devicePixelRatio).toSize();
    if (target.isEmpty() || CancelRequested())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return loadFrom(f, target, devicePixelRatio);
}

QImage LoadPictureBytes(const QByteArray& bytes, QSize shownSize, qreal devicePixelRatio)
{
    const QSize target = (QSizeF(shownSize) * devicePixelRatio).toSize();
    if (target.isEmpty() || CancelRequested())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return loadFrom(buffer, target, devicePixelRatio);
}

}  // namespace vs
