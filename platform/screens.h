#pragma once

#include "platform/twips.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

namespace vs {

// The monitors of the desktop. Rectangles are in desktop pixels: on X11 the
// origin is the top-left corner of the whole layout and the primary monitor
// may lie anywhere in it. Design places are measured from the primary
// monitor's top-left corner instead (a monitor left of it has negative x);
// toDesktop and toDesign map between the two.
class Screens {
public:
    virtual ~Screens() = default;
    // The primary monitor, where it lies on the desktop.
    virtual QRect primary() const = 0;
    // Every monitor, the primary one first.
    virtual QList<QRect> monitors() const = 0;
    // Twips per pixel from the logical DPI (15 at 96 DPI).
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
    TwipScale twipScale() const { return {twipsPerPixelX(), twipsPerPixelY()}; }
    // Calls f once after monitors were added, removed or moved, or another one
    // became primary; a burst of changes from one layout change gives one call.
    // The call stops when context is destroyed.
    virtual void onChanged(QObject* context, std::function<void()> f) = 0;

    QPoint toDesktop(QPoint design) const { return design + primary().topLeft(); }
    QPoint toDesign(QPoint desktop) const { return desktop - primary().topLeft(); }
};

class DesktopScreens final : public Screens {
public:
    QRect primary() const override;
    QList<QRect> monitors() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    void onChanged(QObject* context, std::function<void()> f) override;
};

// Where a maximized window lands: the monitor holding the largest part of its
// normal rectangle, else (it overlaps none) the primary monitor. On a tie the
// earlier monitor wins, the primary first. Desktop pixels.
QRect MaximizedGeometry(const QList<QRect>& monitors, const QRect& normal);

}  // namespace vs
