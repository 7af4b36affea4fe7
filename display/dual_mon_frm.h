#pragma once

#include "display/news_card.h"
#include "platform/twips.h"

#include <QPointF>
#include <QTimer>
#include <QWidget>

namespace vs {

class Screens;

// The black window of a secondary monitor, with a news card of its own.
// It measures in twips: places, sizes and mouse positions that callers read
// or write through it are in twips, converted with the screen's twips per pixel.
class DualMonFrm : public QWidget {
    Q_OBJECT
public:
    explicit DualMonFrm(const Screens& screens, QWidget* parent = nullptr);

    NewsCard* Picture1;   // secondary news card, hidden at creation
    QTimer* Timer1;       // monitor probe, 1000 ms
    float MouseBaseline = 0;

    double twipsPerPixelX() const { return scale_.perPixelX; }
    double twipsPerPixelY() const { return scale_.perPixelY; }
    const TwipScale& scale() const { return scale_; }
    double toTwipsX(double pixels) const { return scale_.twipsX(pixels); }
    double toTwipsY(double pixels) const { return scale_.twipsY(pixels); }
    int toPixelsX(double twips) const { return scale_.px(twips); }
    int toPixelsY(double twips) const { return scale_.py(twips); }

    // Inner width and height in twips.
    double scaleWidth() const { return toTwipsX(width()); }
    double scaleHeight() const { return toTwipsY(height()); }
    // The card's place and size in twips.
    QPointF cardPosTwips() const;
    QSizeF cardSizeTwips() const;
    void moveCardTwips(double left, double top);

signals:
    void mouseMovedTwips(double x, double y);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TwipScale scale_;
};

}  // namespace vs
