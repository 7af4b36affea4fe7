#pragma once

// Pictures whose headers claim what no news picture needs, made small in
// the tests that use them rather than kept as files.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>

namespace vs::test {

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

}  // namespace vs::test
