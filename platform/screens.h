#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace vs {

class Screens {
public:
    virtual ~Screens() = default;
    // Primary screen in pixels; its top-left corner is 0, 0.
    virtual QRect primary() const = 0;
    // Every monitor in pixels, the primary one first.
    virtual QList<QRect> monitors() const = 0;
    // Twips per pixel from the logical DPI (15 at 96 DPI).
    virtual double twipsPerPixelX() const = 0;
    virtual double twipsPerPixelY() const = 0;
};

class DesktopScreens final : public Screens {
public:
    QRect primary() const override;
    QList<QRect> monitors() const override;
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
};

class FakeScreens final : public Screens {
public:
    explicit FakeScreens(QList<QRect> all = {QRect(0, 0, 1920, 1080)}) : all_(std::move(all)) {}
    QRect primary() const override { return all_.value(0); }
    QList<QRect> monitors() const override { return all_; }
    double twipsPerPixelX() const override { return tppX; }
    double twipsPerPixelY() const override { return tppY; }

    double tppX = 15.0;
    double tppY = 15.0;

private:
    QList<QRect> all_;
};

// Where a maximized window lands: the monitor containing its top-left corner,
// else the primary monitor.
QRect maximizedGeometry(const QList<QRect>& monitors, QPoint topLeft);

}  // namespace vs
