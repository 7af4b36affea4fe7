#pragma once

#include <QRect>
#include <QSize>

namespace vs {

// The part of a picture that fills a frame without stretching it: the
// largest rectangle of the frame's proportions, centred in the picture, as
// news sites cut their thumbnails. A picture of the frame's own proportions
// is taken whole; one of another shape loses its overhang on both sides of
// the longer axis. Never empty for a picture and a frame that are not
// empty; an empty rectangle otherwise.
QRect CropToFill(QSize frame, QSize picture);

}  // namespace vs
