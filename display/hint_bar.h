#pragma once

#include "display/card_controls.h"
#include "platform/twips.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vs {

// The hint bar: a picture box docked to the top of the main window. What is
// printed on it lives in a retained image, so it survives being covered.
class HintBar : public QWidget {
    Q_OBJECT
public:
    // Docked to the top of parent across its width, 480 twips high.
    explicit HintBar(QWidget* parent, TwipScale scale = {});

    PicturePanel* Picture6;  // the emblem at the left end

    // Fill with the background and return the drawing position to 0, 0.
    void clear();
    void setCurrentX(int x) { currentX_ = x; }
    int currentX() const { return currentX_; }
    int currentY() const { return currentY_; }
    // Print one line at the drawing position, then move to the next line's start.
    void printLine(const QString& text);
    void setForeColor(const QColor& color) { foreColor_ = color; }
    QColor foreColor() const { return foreColor_; }

    const QImage& drawing() const { return drawing_; }  // what a repaint shows

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void fitDrawing();

    QImage drawing_;
    QColor foreColor_ = Qt::white;
    int currentX_ = 0;
    int currentY_ = 0;
};

}  // namespace vs
