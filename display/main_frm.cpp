/*
 * Builds the saver's black main window with its card, hint bar and loading panel, and links them
 * to the code that runs the show. Timer ticks, key releases, mouse moves, resizes and closing are
 * passed on to listeners; calls come in to place and fill the card or move the progress bar. The
 * shared state's CurrentIndex picks the item to show.
 */
#include "display/main_frm.h"

#include "artwork/artwork.h"
#include "artwork/design_fonts.h"
#include "display/fill_card.h"
#include "display/hint_bar.h"
#include "display/key_codes.h"
#include "display/loading_panel.h"
#include "display/news_card.h"
#include "display/palette.h"
#include "feed/saver_state.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/screens.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <cmath>

namespace vs {

MainFrm::MainFrm(SaverState& state, const Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool), state_(state), platform_(platform)
{
    const TwipScale s = platform.screens.twipScale();
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("Prva novica na Korvana"));
    setWindowIcon(QIcon(QString::fromLatin1(kComputerIcon)));
    setFont(DesignedFont(DesignFont::Default));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // Keys come to the window itself: none of its controls takes the focus.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The window is still hidden, so Qt holds its resize event back until it is shown.
    // resizeEvent() needs hintBar_, which is created further down, so the window must not be shown
    // before that.
    setGeometry(QRect(s.point(900, 1755), s.size(15405, 8130)));

    // Created bottom-up, so the stacking is that of the design.
    offlineImage_ = new ImageBox(false, false, this);
    offlineImage_->setObjectName(QStringLiteral("NiPovezaveImg"));
    offlineImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    offlineImage_->setGeometry(s.rect(7680, 1200, 2175, 1635));
    offlineImage_->setPicture(LoadArtwork(kOfflineArtwork));
    offlineImage_->hide();

    card_ = new NewsCard(CardStacking::Main, this, s);
    card_->move(s.point(480, 2160));

    // The logo's holder never shows; it only keeps the logo at hand.
    auto* logoHolder = new PicturePanel(this, QApplication::palette().color(QPalette::Button));
    logoHolder->setObjectName(QStringLiteral("Picture3a"));
    logoHolder->setAttribute(Qt::WA_NoMousePropagation);
    logoHolder->setGeometry(s.rect(7680, 3120, 5850, 1215));
    auto* logo = new PicturePanel(logoHolder);
    logo->setObjectName(QStringLiteral("PictureLogoOrvik"));
    logo->setGeometry(s.rect(120, 120, 1170, 330));
    logo->setPicture(LoadArtwork(kLogoArtwork));
    logoHolder->hide();

    hintBar_ = new HintBar(this, s);

    loading_ = new LoadingPanel(this, s);
    loading_->move(s.point(480, 5040));

    engineTimer_ = new QTimer(this);
    engineTimer_->setObjectName(QStringLiteral("Timer1"));
    engineTimer_->setInterval(250);
    connect(engineTimer_, &QTimer::timeout, this, &MainFrm::engineTick);
    engineTimer_->start();
}

void MainFrm::showCurrentItem()
{
    NewsStore& news = state_.news;
    card_->show();
    const int t = news.PagedItems() + 1;
    state_.LastChange = platform_.clock.now();
    card_->clearPicture();
    // repaint() paints at once, without waiting for the event loop, so the old picture is off the
    // screen before FillCard() starts loading.
    card_->repaint();
    // Items count from 1 and wrap at both ends: with 10 items t is 11, an index of 11 becomes 1
    // and 0 becomes 10.
    if (news.CurrentIndex > t - 1)
        news.CurrentIndex = 1;
    if (news.CurrentIndex < 1)
        news.CurrentIndex = t - 1;
    FillCard(*card_, news);
}

void MainFrm::placeCard(double across, double down)
{
    card_->show();
    card_->clearPicture();
    // The fractions divide the room left around the card: 0 is the left or top edge, 1 the right
    // or bottom. A card 600 wide in a window of 1000 starts at 100 for 0.25.
    card_->move(qRound((width() - card_->width()) * across),
                qRound((height() - card_->height()) * down));
    card_->repaint();
}

// Unlike showCurrentItem(), this doesn't wrap CurrentIndex, set LastChange or show the card;
// placeCard() does the showing and clears the picture.
void MainFrm::fillCard()
{
    FillCard(*card_, state_.news);
}

void MainFrm::showFooterPrompt(const QString& text)
{
    // Each call swaps the colour, so the caller's pace sets the blinking.
    blinkOn_ = !blinkOn_;
    card_->showFooterPrompt(text, blinkOn_ ? palette::kFooterBlue : QColor(Qt::black));
}

void MainFrm::showFiledPicture(const QString& key, const QImage& picture)
{
    card_->showPictureOf(key, picture);
}

QString MainFrm::cardLink() const
{
    return card_->link();
}

const CardText& MainFrm::cardText() const
{
    return card_->text();
}

void MainFrm::centreLoadingPanel()
{
    // floor() rounds down below zero too, where integer division would round up: a panel 5 pixels
    // wider than the window goes to -3, not -2.
    loading_->move(static_cast<int>(std::floor((width() - loading_->width()) / 2.0)),
                   static_cast<int>(std::floor((height() - loading_->height()) / 2.0)));
}

void MainFrm::showLoadingPanel() { loading_->show(); }
void MainFrm::hideLoadingPanel() { loading_->hide(); }
double MainFrm::trackWidth() const { return loading_->trackWidth(); }
void MainFrm::setFillWidth(float pixels) { loading_->setFillWidth(pixels); }
void MainFrm::setFeedLabel(const QString& text) { loading_->setFeedLabel(text); }
QImage MainFrm::offlinePicture() const { return offlineImage_->picture(); }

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
    // Moves over the hint bar or the loading panel don't arrive here, as neither passes them on to
    // its parent.
    emit backgroundMouseMoved(at.x(), at.y());
}

void MainFrm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    hintBar_->resize(width(), hintBar_->height());  // docked to the top edge
    emit resized();
}

void MainFrm::closeEvent(QCloseEvent* event)
{
    // Sent before the close is handled, so directly connected listeners still find the window
    // open.
    emit unloading();
    QWidget::closeEvent(event);
}

}  // namespace vs
