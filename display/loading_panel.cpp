/*
 * Draws the panel shown during loading: artwork with a wait message and a feed line on it, and a
 * progress bar made of two nested widgets. The constructor builds it all; later calls change only
 * the feed line and the fill's width. The fill may outgrow its track, and its painting, not its
 * size, keeps it inside the border.
 */
#include "display/loading_panel.h"

#include "artwork/artwork.h"
#include "artwork/design_fonts.h"
#include "display/palette.h"

#include <QPainter>
#include <qdrawutil.h>

namespace vs {

using namespace palette;

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture5"));
    setFocusPolicy(Qt::NoFocus);
}

void ProgressTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette sunken;
    sunken.setColor(QPalette::Light, Qt::white);
    sunken.setColor(QPalette::Midlight, QColor(0xD4, 0xD0, 0xC8));
    sunken.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    sunken.setColor(QPalette::Shadow, Qt::black);
    const QBrush fill(kTrack);
    // This panel's frame is two pixels wide and must agree with kBorder, which interior() leaves
    // out.
    qDrawWinPanel(&painter, rect(), sunken, true, &fill);
}

ProgressFill::ProgressFill(ProgressTrack* track) : QWidget(track)
{
    setObjectName(QStringLiteral("Picture4"));
    setFocusPolicy(Qt::NoFocus);
}

void ProgressFill::setFillWidth(double pixels)
{
    fillWidth_ = pixels;
    // A negative width counts as 0, and 104.5 gives 105. There is no upper limit, as paintEvent()
    // cuts off the excess.
    resize(qMax(0, qRound(pixels)), height());
}

// Taller (and possibly wider) than the track's interior: the track clips it.
void ProgressFill::paintEvent(QPaintEvent*)
{
    const auto* track = static_cast<const ProgressTrack*>(parentWidget());
    QPainter painter(this);
    // The interior is moved into the fill's own coordinates. With a track of 420 by 14 and the
    // fill at 2, 2, it becomes 416 by 10 at 0, 0, so a fill 29 high leaves the border visible.
    painter.fillRect(rect() & track->interior().translated(-pos()), kFill);
}

LoadingPanel::LoadingPanel(QWidget* parent, TwipScale s)
    : QWidget(parent), picture_(LoadArtwork(kLoadingArtwork))
{
    setObjectName(QStringLiteral("Picture3"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
    setGeometry(s.rect(480, 5040, 7050, 1575));
    if (!picture_.isNull())
        resize(picture_.size());

    waitMessage_ = new DesignLabel(QString(), true, this);
    waitMessage_->setObjectName(QStringLiteral("Label7"));
    waitMessage_->setFont(DesignedFont(DesignFont::Wait));
    waitMessage_->setTextColor(kOrange);
    waitMessage_->setGeometry(s.rect(240, 600, 5970, 240));
    // Set after the font, so that the self-sizing label measures its text in the right one.
    waitMessage_->setText(
        QStringLiteral("Prosimo počakajte trenutek, podatki se prenašajo z interneta..."));

    feedLabel_ = new DesignLabel(QString(), true, this);
    feedLabel_->setObjectName(QStringLiteral("Label6"));
    feedLabel_->setFont(DesignedFont(DesignFont::Default));
    feedLabel_->setTextColor(kFooterBlue);
    feedLabel_->setGeometry(s.rect(240, 840, 135, 195));
    feedLabel_->setText(QStringLiteral("..."));

    track_ = new ProgressTrack(this);
    track_->setGeometry(s.rect(240, 1080, 6300, 210));
    fill_ = new ProgressFill(track_);
    // Its place 0, 0 is the track's interior corner, inside the border.
    fill_->setGeometry(QRect(track_->interior().topLeft(), s.size(135, 435)));
    fill_->setFillWidth(s.px(135));
}

void LoadingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kPanelBack);
    if (!picture_.isNull())
        painter.drawImage(0, 0, picture_);
}

}  // namespace vs
