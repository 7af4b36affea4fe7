#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace vs {

namespace {

constexpr double kTwipsPerInch = 1440.0;

double twipsPerPixel(double logicalDpi)
{
    // A screen that reports no DPI (some virtual displays) counts as the usual 96.
    return kTwipsPerInch / (logicalDpi > 0 ? logicalDpi : 96.0);
}

}  // namespace

QRect DesktopScreens::primary() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? QRect(QPoint(0, 0), s->geometry().size()) : QRect();
}

QList<QRect> DesktopScreens::monitors() const
{
    QList<QRect> all;
    const QScreen* first = QGuiApplication::primaryScreen();
    if (first)
        all << first->geometry();
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s != first)
            all << s->geometry();
    }
    return all;
}

double DesktopScreens::twipsPerPixelX() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return twipsPerPixel(s ? s->logicalDotsPerInchX() : 0);
}

double DesktopScreens::twipsPerPixelY() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return twipsPerPixel(s ? s->logicalDotsPerInchY() : 0);
}

QRect maximizedGeometry(const QList<QRect>& monitors, QPoint topLeft)
{
    for (const QRect& m : monitors) {
        if (m.contains(topLeft))
            return m;
    }
    return monitors.value(0);
}

}  // namespace vs
