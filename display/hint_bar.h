#pragma once

#include "display/card_controls.h"
#include "platform/twips.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vs {

// The two hint lines, in the order they are printed.
QString HintLine1();
QString HintLine2();

// 255 - level, rounded to the nearest integer with halves to the even one.
int HintGrey(double level);

// The hint bar: a picture box docked to the top of the main window. What is
// printed on it lives in a retained image, so it survives being covered.
// It fades its two hint lines out on its own 20 ms timer, then hides for good.
class HintBar : public QWidget {
    Q_OBJECT
public:
    // Docked to the top of parent across its width, 480 twips high; the fade starts.
    explicit HintBar(QWidget* parent, TwipScale scale = {});

    // One tick of the fade: raise the level, print both lines in the colour
    // set by the tick before, then set the grey for the next tick; at a level
    // of 255 or more stop the timer and hide the bar for good.
    void fade();
    double hintLevel() const { return hintLevel_; }
    int currentY() const { return currentY_; }
    QColor foreColor() const { return foreColor_; }
    const QImage& drawing() const { return drawing_; }  // what a repaint shows

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // Fill with the background and return the drawing position to 0, 0.
    void clear();
    // Print one line at the drawing position, then move to the next line's start.
    void printLine(const QString& text);
    void fitDrawing();

    PicturePanel* emblem_;  // Picture6, at the left end
    QTimer* fadeTimer_;     // Timer2
    double hintLevel_ = 0;  // HintLevel
    QImage drawing_;
    QColor foreColor_ = Qt::white;
    int currentX_ = 0;
    int currentY_ = 0;
};

}  // namespace vs
