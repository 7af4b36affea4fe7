#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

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

class FakeScreens final : public Screens {
public:
    explicit FakeScreens(QList<QRect> all = {QRect(0, 0, 1920, 1080)}) : all_(std::move(all)) {}
    QRect primary() const override { return all_.value(0); }
    QList<QRect> monitors() const override { return all_; }
    double twipsPerPixelX() const override { return tppX; }
    double twipsPerPixelY() const override { return tppY; }
    void onChanged(QObject* context, std::function<void()> f) override
    {
        listeners_.push_back({context, std::move(f)});
    }

    // A new layout, primary first; every listener hears of it at once.
    void setMonitors(QList<QRect> all)
    {
        all_ = std::move(all);
        for (const auto& [context, f] : listeners_) {
            if (context)
                f();
        }
    }

    double tppX = 15.0;
    double tppY = 15.0;

private:
    QList<QRect> all_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners_;
};

// Where a maximized window lands: the monitor containing its top-left corner,
// else the primary monitor. Desktop pixels.
QRect maximizedGeometry(const QList<QRect>& monitors, QPoint topLeft);

}  // namespace vs
