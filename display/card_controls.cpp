/*
 * Paints and sizes the small controls the windows are put together from: a text label, two picture
 * boxes and a line. The picture boxes keep the image they were given and draw from it in
 * paintEvent, so a setter stores, resizes where needed and asks for a repaint. None of them takes
 * the keyboard focus.
 */
#include "display/card_controls.h"

#include <QPainter>

#include <algorithm>

namespace vs {

DesignLabel::DesignLabel(const QString& text, bool autoSize, QWidget* parent)
    : QLabel(parent), autoSize_(autoSize)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
    // Wrapping is off for a self-sizing label, so that adjustSize() measures the text as one line.
    setWordWrap(!autoSize);
    // A fixed label cuts its text off below; a centred one would cut both ends.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setText(text);
}

void DesignLabel::setText(const QString& text)
{
    // A caption ends at its first NUL, as on a native label; the never-filled
    // record is all NUL and must show as nothing, not as rows of boxes.
    const qsizetype nul = text.indexOf(QChar(0));
    QLabel::setText(nul < 0 ? text : text.left(nul));
    if (autoSize_)
        adjustSize();
}

void DesignLabel::setTextColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor DesignLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

ImageBox::ImageBox(bool stretch, bool border, QWidget* parent)
    : QWidget(parent), stretch_(stretch), border_(border)
{
    setFocusPolicy(Qt::NoFocus);
}

void ImageBox::setPicture(const QImage& picture)
{
    picture_ = picture;
    // The border adds a pixel on each side: a 100 x 80 picture makes the box 102 x 82, and
    // paintEvent's inner area is 100 x 80 again. A null picture leaves the size alone.
    if (!stretch_ && !picture_.isNull())
        resize(picture_.size() + (border_ ? QSize(2, 2) : QSize(0, 0)));
    update();
}

void ImageBox::clearPicture()
{
    picture_ = QImage();
    update();
}

void ImageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inner = border_ ? rect().adjusted(1, 1, -1, -1) : rect();
    if (!picture_.isNull()) {
        if (stretch_) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(inner, picture_);
        } else {
            painter.drawImage(inner.topLeft(), picture_);
        }
    }
    if (border_) {
        painter.setPen(QPen(Qt::black, 1));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so
        // without the shrink its right and bottom edges would fall outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

PicturePanel::PicturePanel(QWidget* parent, const QColor& background)
    : QWidget(parent), background_(background)
{
    setFocusPolicy(Qt::NoFocus);
}

void PicturePanel::setPicture(const QImage& picture)
{
    picture_ = picture;
    if (!picture_.isNull())
        resize(picture_.size());
    update();
}

void PicturePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (!picture_.isNull())
        painter.drawImage(0, 0, picture_);
}

LineControl::LineControl(QPoint from, QPoint to, const QColor& color, QWidget* parent)
    : QWidget(parent), from_(from), to_(to), color_(color)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QRect built from two points includes both, so a level line from (5, 9) to (25, 9) gets a
    // widget of 21 x 1 and not one without height.
    setGeometry(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))));
}

void LineControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(color_, 1));
    // The ends are kept in the parent's pixels and shifted into the widget's own here. Moving the
    // widget would not move the line, just clip it.
    painter.drawLine(from_ - pos(), to_ - pos());
}

}  // namespace vs
