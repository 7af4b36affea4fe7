#include "feed/fetch/picture_crop.h"

#include <QtGlobal>

#include <algorithm>

namespace vs {

QRect CropToFill(QSize frame, QSize picture)
{
    if (frame.isEmpty() || picture.isEmpty())
        return {};
    // Cross-multiplied in 64 bits, so no ratio is rounded before the
    // comparison and a picture of the frame's shape is never cut.
    const qint64 pictureByFrame = qint64(picture.width()) * frame.height();
    const qint64 frameByPicture = qint64(frame.width()) * picture.height();
    if (pictureByFrame == frameByPicture)
        return QRect(QPoint(0, 0), picture);
    const auto rounded = [](qint64 numerator, qint64 denominator) {
        return int((2 * numerator + denominator) / (2 * denominator));
    };
    if (pictureByFrame > frameByPicture) {
        // Wider than the frame: the full height, the sides cut.
        const int width = std::clamp(rounded(qint64(picture.height()) * frame.width(), frame.height()), 1,
                                     picture.width());
        return QRect((picture.width() - width) / 2, 0, width, picture.height());
    }
    const int height = std::clamp(rounded(qint64(picture.width()) * frame.height(), frame.width()), 1,
                                  picture.height());
    return QRect(0, (picture.height() - height) / 2, picture.width(), height);
}

}  // namespace vs
