#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace vs {

// Twips (1/1440 inch) and pixels at the screen's twips per pixel. The designs
// give every place in twips; windows and panels that measure in pixels take
// them converted.
struct TwipScale {
    double perPixelX = 15.0;
    double perPixelY = 15.0;

    int px(double twipsX) const { return qRound(twipsX / perPixelX); }
    int py(double twipsY) const { return qRound(twipsY / perPixelY); }
    double twipsX(double pixels) const { return pixels * perPixelX; }
    double twipsY(double pixels) const { return pixels * perPixelY; }
    QPoint point(double x, double y) const { return {px(x), py(y)}; }
    QSize size(double w, double h) const { return {px(w), py(h)}; }
    QRect rect(double x, double y, double w, double h) const { return {point(x, y), size(w, h)}; }
};

}  // namespace vs
