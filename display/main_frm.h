#pragma once

#include "feed/read/news_record.h"
#include "feed/refresh_view.h"

#include <QWidget>

class QTimer;

namespace vs {

class HintBar;
class ImageBox;
class LoadingPanel;
class NewsCard;
class PicturePanel;
struct Platform;
struct SaverState;

// The main window: black, frameless, out of the task bar, carrying the news
// card, the loading panel and the hint bar. Measures in pixels. The input
// and exit rules are not here: the window reports keys, background mouse
// moves and resizes through signals. The refresh cycle sees it as its view.
class MainFrm : public QWidget, public RefreshView {
    Q_OBJECT
public:
    MainFrm(SaverState& state, const Platform& platform, QWidget* parent = nullptr);

    // Shows the item at CurrentIndex on the card after paging (the routine
    // PrikažiNovico), wrapping the index into 1 .. T - 1. The card stays where it is.
    void showCurrentItem();
    // Shows the card empty at a new place: across and down are fractions of
    // the room the window leaves around it.
    void placeCard(double across, double down);
    // Fills the card with the item at CurrentIndex.
    void fillCard();
    // Prints the footer prompt, in the blue and in black on alternate calls.
    void showFooterPrompt(const QString& text);
    // The picture filed for the item titled key, if the card shows that item.
    void showFiledPicture(const QString& key, const QImage& picture);
    // The article address of the item on the card.
    QString cardLink() const;
    // What the card shows, whole.
    const CardText& cardText() const;
    // Puts the loading panel in the middle of the window.
    void centreLoadingPanel();

    void showLoadingPanel() override;
    void hideLoadingPanel() override;
    double trackWidth() const override;
    void setFillWidth(float pixels) override;
    void setFeedLabel(const QString& text) override;
    QImage offlinePicture() const override;
    qreal pictureDevicePixelRatio() const override { return devicePixelRatioF(); }

signals:
    // Every 250 ms: the engine's tick.
    void engineTick();
    void keyReleased(int keyCode);
    void backgroundMouseMoved(double x, double y);
    void resized();
    void unloading();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SaverState& state_;
    const Platform& platform_;
    NewsCard* card_;            // Picture1
    HintBar* hintBar_;          // Picture2
    LoadingPanel* loading_;     // Picture3
    ImageBox* offlineImage_;    // NiPovezaveImg: holds the offline item's picture; hidden
    QTimer* engineTimer_;       // Timer1
    bool blinkOn_ = false;      // BlinkOn
};

}  // namespace vs
