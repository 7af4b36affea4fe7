/*
 * Prints two hint lines on a black bar and fades them out, slowly at first and then fast, before
 * the bar hides. The timer started in the constructor drives it: each tick wipes a kept image,
 * prints both lines into it and picks the grey for the next tick. Painting only copies from that
 * image, so each use first brings it to the widget's size.
 */
#include "display/hint_bar.h"

#include "artwork/artwork.h"
#include "artwork/design_fonts.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace vs {

QString HintLine1()
{
    return QStringLiteral(
        "Za preklapljanje med novicami lahko uporabiš tudi tipke (puščice) levo in desno.");
}

QString HintLine2()
{
    return QStringLiteral("Poglavje novic prilagodi v nadzorni plošči ohranjevalnika zaslona.");
}

// Levels of 0.5 and 1.5 both give 254. fade() passes only levels below 255, which keeps the result
// within QColor's 0 to 255.
int HintGrey(double level)
{
    // nearbyint under the default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(255.0 - level));
}

HintBar::HintBar(QWidget* parent, TwipScale s) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(DesignedFont(DesignFont::Default));
    emblem_ = new PicturePanel(this);
    emblem_->setObjectName(QStringLiteral("Picture6"));
    emblem_->setGeometry(s.rect(45, 30, 420, 390));
    emblem_->setPicture(LoadArtwork(kEmblemArtwork));
    setGeometry(0, 0, parent ? parent->width() : 0, s.py(480));

    fadeTimer_ = new QTimer(this);
    fadeTimer_->setObjectName(QStringLiteral("Timer2"));
    fadeTimer_->setInterval(20);
    connect(fadeTimer_, &QTimer::timeout, this, &HintBar::fade);
    fadeTimer_->start();
}

void HintBar::fade()
{
    // At 0.1 a tick the level takes about 800 ticks, some 16 seconds, to pass 80; then it gains
    // 9.1 a tick and reaches 255 in under half a second.
    hintLevel_ += 0.1;
    if (hintLevel_ > 80)
        hintLevel_ += 9;
    if (hintLevel_ >= 255) {
        fadeTimer_->stop();
        hide();
        return;
    }
    clear();
    currentX_ = 35;
    printLine(HintLine1());
    // printLine() puts the position back to 0, so the second line needs its indent again.
    currentX_ = 35;
    printLine(HintLine2());
    const int g = HintGrey(hintLevel_);
    foreColor_ = QColor(g, g, g);
}

void HintBar::clear()
{
    fitDrawing();
    drawing_.fill(Qt::black);
    currentX_ = 0;
    currentY_ = 0;
    update();
}

void HintBar::printLine(const QString& text)
{
    const QFontMetrics metrics(font());
    fitDrawing();
    {
        QPainter painter(&drawing_);
        painter.setFont(font());
        painter.setPen(foreColor_);
        painter.drawText(currentX_, currentY_ + metrics.ascent(), text);
    }
    currentX_ = 0;
    currentY_ += metrics.height();
    update();
}

void HintBar::paintEvent(QPaintEvent* event)
{
    fitDrawing();
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), drawing_, event->rect());
}

void HintBar::resizeEvent(QResizeEvent*)
{
    fitDrawing();
}

// A hidden widget learns of its size late, so every use checks it.
// A wider bar keeps what was drawn and extends it with the background.
void HintBar::fitDrawing()
{
    if (drawing_.size() == size())
        return;
    // At least one pixel each way, since an empty size would give a null image that can't be
    // painted on.
    QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(Qt::black);
    QPainter(&grown).drawImage(0, 0, drawing_);
    drawing_ = grown;
}

}  // namespace vs
