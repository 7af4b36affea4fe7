#include "display/main_frm.h"

#include "artwork/artwork.h"
#include "artwork/design_fonts.h"
#include "display/fill_card.h"
#include "display/hint_fade.h"
#include "display/key_codes.h"
#include "feed/saver_state.h"
#include "feed/text_scan.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/screens.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vs {

MainFrm::MainFrm(SaverState& state, const Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool),
      state_(state),
      platform_(platform),
      scale_(platform.screens.twipScale())
{
    const TwipScale& s = scale_;
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("Prva novica na Korvana"));
    setWindowIcon(QIcon(QString::fromLatin1(kComputerIcon)));
    setFont(designFont(DesignFont::Default));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // Keys come to the window itself: none of its controls takes the focus.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setGeometry(QRect(s.point(900, 1755), s.size(15405, 8130)));

    // Created bottom-up, so the stacking is that of the design.
    NiPovezaveImg = new ImageBox(false, false, this);
    NiPovezaveImg->setObjectName(QStringLiteral("NiPovezaveImg"));
    NiPovezaveImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    NiPovezaveImg->setGeometry(s.rect(7680, 1200, 2175, 1635));
    NiPovezaveImg->setPicture(LoadArtwork(kOfflineArtwork));
    NiPovezaveImg->hide();

    Picture1 = new NewsCard(CardStacking::Main, this, s);
    Picture1->move(s.point(480, 2160));

    Picture3a = new PicturePanel(this, QApplication::palette().color(QPalette::Button));
    Picture3a->setObjectName(QStringLiteral("Picture3a"));
    Picture3a->setAttribute(Qt::WA_NoMousePropagation);
    Picture3a->setGeometry(s.rect(7680, 3120, 5850, 1215));
    PictureLogoOrvik = new PicturePanel(Picture3a);
    PictureLogoOrvik->setObjectName(QStringLiteral("PictureLogoOrvik"));
    PictureLogoOrvik->setGeometry(s.rect(120, 120, 1170, 330));
    PictureLogoOrvik->setPicture(LoadArtwork(kLogoArtwork));
    Picture3a->hide();

    Picture2 = new HintBar(this, s);

    Picture3 = new LoadingPanel(this, s);
    Picture3->move(s.point(480, 5040));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(20);
    connect(Timer2, &QTimer::timeout, this, [this] { FadeHint(*this); });
    Timer2->start();
}

void MainFrm::PrikažiNovico()
{
    NewsStore& news = state_.news;
    Picture1->show();
    const int t = SegmentCount(news.FeedText, QStringLiteral("<item>"));
    state_.LastChange = platform_.clock.now();
    Picture1->Image1->clearPicture();
    Picture1->repaint();
    if (news.CurrentIndex > t - 1)
        news.CurrentIndex = 1;
    if (news.CurrentIndex < 1)
        news.CurrentIndex = t - 1;
    FillCard(*Picture1, news);
}

void MainFrm::keyReleaseEvent(QKeyEvent* event)
{
    // One release per physical press, as a held key repeats only its press.
    if (event->isAutoRepeat())
        return;
    emit keyReleased(DesignKeyCode(event->key()));
}

void MainFrm::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit backgroundMouseMoved(at.x(), at.y());
}

void MainFrm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Picture2->resize(width(), Picture2->height());  // docked to the top edge
    emit resized();
}

void MainFrm::closeEvent(QCloseEvent* event)
{
    emit unloading();
    QWidget::closeEvent(event);
}

}  // namespace vs
