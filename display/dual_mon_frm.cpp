#include "display/dual_mon_frm.h"

#include "platform/screens.h"

#include <QMouseEvent>

namespace vs {

DualMonFrm::DualMonFrm(const Screens& screens, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool),
      scale_(screens.twipScale())
{
    setObjectName(QStringLiteral("DualMonFrm"));
    setWindowTitle(QStringLiteral("Dual Monitor"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setGeometry(QRect(scale_.point(1485, 8295), scale_.size(9885, 3630)));

    Picture1 = new NewsCard(CardStacking::DualMon, this, scale_);
    moveCardTwips(1020, 180);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->start();
}

QPointF DualMonFrm::cardPosTwips() const
{
    return {toTwipsX(Picture1->x()), toTwipsY(Picture1->y())};
}

QSizeF DualMonFrm::cardSizeTwips() const
{
    return {toTwipsX(Picture1->width()), toTwipsY(Picture1->height())};
}

void DualMonFrm::moveCardTwips(double left, double top)
{
    Picture1->move(toPixelsX(left), toPixelsY(top));
}

void DualMonFrm::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit mouseMovedTwips(toTwipsX(at.x()), toTwipsY(at.y()));
}

}  // namespace vs
