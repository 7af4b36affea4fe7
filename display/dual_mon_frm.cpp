/*
 * Runs the black window of a further monitor: it places and fills its card on request and reports
 * probe ticks and mouse moves as signals. A new item takes two calls, placeCard to show the card
 * empty at its new place and then fillCard to load the content.
 */
#include "display/dual_mon_frm.h"

#include "display/fill_card.h"
#include "display/news_card.h"
#include "platform/screens.h"

#include <QMouseEvent>
#include <QTimer>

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
    // Without tracking, Qt would send moves only while a button is held.
    setMouseTracking(true);
    setGeometry(QRect(scale_.point(1485, 8295), normalSize()));

    card_ = new NewsCard(CardStacking::DualMon, this, scale_);
    moveCardTwips(1020, 180);

    probeTimer_ = new QTimer(this);
    probeTimer_->setObjectName(QStringLiteral("Timer1"));
    probeTimer_->setInterval(1000);
    connect(probeTimer_, &QTimer::timeout, this, &DualMonFrm::probeDue);
    probeTimer_->start();
}

void DualMonFrm::placeCard(double across, double down)
{
    card_->show();
    card_->clearPicture();
    const double freeWidth = scale_.twipsX(width()) - scale_.twipsX(card_->width());
    const double freeHeight = scale_.twipsY(height()) - scale_.twipsY(card_->height());
    // At 15 twips a pixel, a card 400 pixels wide in a window of 800 leaves 6000 twips; across =
    // 0.5 gives 3000 twips, pixel 200.
    moveCardTwips(freeWidth * across, freeHeight * down);
    // Paints at once, so the empty card is on screen before the caller goes on to fill it.
    card_->repaint();
}

void DualMonFrm::fillCard(NewsStore& news)
{
    FillCard(*card_, news);
}

void DualMonFrm::showFiledPicture(const QString& key, const QImage& picture)
{
    card_->showPictureOf(key, picture);
}

void DualMonFrm::closeForGood()
{
    close();
    // close() by itself merely hides the window; destroy() releases the native one, while this
    // object lives on.
    destroy();
}

bool DualMonFrm::probing() const
{
    return probeTimer_->isActive();
}

void DualMonFrm::stopProbe()
{
    probeTimer_->stop();
}

void DualMonFrm::moveCardTwips(double left, double top)
{
    card_->move(scale_.px(left), scale_.py(top));
}

void DualMonFrm::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit mouseMovedTwips(scale_.twipsX(at.x()), scale_.twipsY(at.y()));
}

}  // namespace vs
