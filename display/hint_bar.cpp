#include "display/hint_bar.h"

#include "artwork/artwork.h"
#include "artwork/design_fonts.h"

#include <QPaintEvent>
#include <QPainter>

namespace vs {

HintBar::HintBar(QWidget* parent, TwipScale s) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(designFont(DesignFont::Default));
    Picture6 = new PicturePanel(this);
    Picture6->setObjectName(QStringLiteral("Picture6"));
    Picture6->setGeometry(s.rect(45, 30, 420, 390));
    Picture6->setPicture(LoadArtwork(kEmblemArtwork));
    setGeometry(0, 0, parent ? parent->width() : 0, s.py(480));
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
    QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(Qt::black);
    QPainter(&grown).drawImage(0, 0, drawing_);
    drawing_ = grown;
}

}  // namespace vs
