/*
 * Draws a picture in memory and returns it encoded as JPEG. A single generator, started from the
 * seed, supplies the colours, shapes and noise, so within one build the same arguments draw the
 * same picture. The unnamed namespace gives each source that includes it a copy of its own.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {

// A photo-like JPEG, 1920 x 1080 unless told: gradients, shapes and fine
// noise, so that its size and decoding cost are those of a real news photo.
QByteArray PhotoJpeg(int seed, int quality = 85, QSize size = {1920, 1080})
{
    const int w = size.width(), h = size.height();
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(rng.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(rng.bounded(360), 160, 90));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), rng.bounded(256), rng.bounded(256), 160));
        p.setPen(Qt::NoPen);
        // Sizes scale with the picture: widths reach 439 at 1920 across, but 239 at 960.
        p.drawEllipse(rng.bounded(w), rng.bounded(h), 40 + rng.bounded(w * 400 / 1920),
                      40 + rng.bounded(h * 300 / 1080));
    }
    // Painting must be over before the pixels are changed directly below.
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // From -12 to 11, the same for all three channels; the bounds keep 250 + 11 at 255
            // instead of spilling over.
            const int n = int(rng.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

}  // namespace
