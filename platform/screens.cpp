/*
 * Reads the monitor layout from Qt's screen list on every call, so nothing here goes stale when
 * the layout changes. Without a primary screen the rectangle is empty and the scale falls back to
 * 96 DPI. Change signals meet in one timer owned by the caller's context, while MaximizedGeometry
 * works on plain rectangles alone.
 */
#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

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
    return s ? s->geometry() : QRect();
}

QList<QRect> DesktopScreens::monitors() const
{
    QList<QRect> all;
    const QScreen* first = QGuiApplication::primaryScreen();
    // MaximizedGeometry takes entry 0 as its fallback, so the primary must lead; the loop then
    // skips it to avoid listing it twice.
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

void DesktopScreens::onChanged(QObject* context, std::function<void()> f)
{
    // Qt reports one layout change as several signals (a screen removed, the
    // others moved, a new primary); a zero-time timer folds them into one call
    // that sees the layout complete.
    auto* settle = new QTimer(context);
    // A repeating timer would call f on every pass of the event loop; start() on a pending one
    // just restarts it.
    settle->setSingleShot(true);
    settle->setInterval(0);
    QObject::connect(settle, &QTimer::timeout, context, std::move(f));
    const auto watch = [settle](QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, settle, qOverload<>(&QTimer::start));
    };
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    // A monitor plugged in later needs its own geometry watch. With settle as the receiver, the
    // captured pointer cannot outlive the timer.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, settle, [settle, watch](QScreen* s) {
        watch(s);
        settle->start();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, settle, qOverload<>(&QTimer::start));
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, settle, qOverload<>(&QTimer::start));
}

QRect MaximizedGeometry(const QList<QRect>& monitors, const QRect& normal)
{
    QRect best = monitors.value(0);
    qint64 bestArea = 0;
    for (const QRect& m : monitors) {
        const QRect part = m.intersected(normal);
        const qint64 area = qint64(part.width()) * part.height();
        // Strictly greater, so a tie keeps the earlier monitor and zero overlap never replaces the
        // fallback.
        if (area > bestArea) {
            best = m;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace vs
