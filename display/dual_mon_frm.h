#pragma once

#include "platform/twips.h"

#include <QWidget>

class QTimer;

namespace vs {

class NewsCard;
class Screens;
struct NewsStore;

// The black window of a secondary monitor, with a news card of its own.
// It measures in twips: places, sizes and mouse positions that callers read
// or write through it are in twips, converted with the screen's twips per pixel.
class DualMonFrm : public QWidget {
    Q_OBJECT
public:
    explicit DualMonFrm(const Screens& screens, QWidget* parent = nullptr);

    // The size the design gives the window, in pixels: its size before it is
    // maximized, which decides the monitor it is maximized onto.
    static QSize normalSize(const TwipScale& scale) { return scale.size(9885, 3630); }
    QSize normalSize() const { return normalSize(scale_); }

    double toTwipsX(double pixels) const { return scale_.twipsX(pixels); }

    // Shows the card empty at a new place: across and down are fractions of
    // the room the window leaves around it, reckoned in twips.
    void placeCard(double across, double down);
    // Fills the card with the item at CurrentIndex.
    void fillCard(NewsStore& news);
    // The picture filed for the item titled key, if the card shows that item.
    void showFiledPicture(const QString& key, const QImage& picture);

    // Closes the window for the rest of the run. Its native window goes too, so
    // that nothing (a screen reader's tree among them) finds it any more.
    void closeForGood();

    // The monitor probe's timer runs from creation until it is stopped.
    bool probing() const;
    void stopProbe();

signals:
    // Once a second while probing.
    void probeDue();
    void mouseMovedTwips(double x, double y);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void moveCardTwips(double left, double top);

    TwipScale scale_;
    NewsCard* card_;       // Picture1, hidden at creation
    QTimer* probeTimer_;   // Timer1
};

}  // namespace vs
