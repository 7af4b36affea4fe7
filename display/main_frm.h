#pragma once

#include "display/card_controls.h"
#include "display/hint_bar.h"
#include "display/loading_panel.h"
#include "display/news_card.h"
#include "platform/twips.h"

#include <QTimer>
#include <QWidget>

namespace vs {

struct Platform;
struct SaverState;

// The main window: black, frameless, out of the task bar, carrying the news
// card, the loading panel and the hint bar. Measures in pixels. The input
// and exit rules are not here: the window reports keys, background mouse
// moves and resizes through signals.
class MainFrm : public QWidget {
    Q_OBJECT
public:
    MainFrm(SaverState& state, const Platform& platform, QWidget* parent = nullptr);

    NewsCard* Picture1;           // main news card
    HintBar* Picture2;            // hint bar
    LoadingPanel* Picture3;       // loading panel
    PicturePanel* Picture3a;      // hidden holder of the logo
    PicturePanel* PictureLogoOrvik;
    ImageBox* NiPovezaveImg;      // holds the offline item's picture; hidden
    QTimer* Timer1;               // engine tick, 250 ms
    QTimer* Timer2;               // hint fade, 20 ms
    double HintLevel = 0;
    bool BlinkOn = false;
    float MouseBaseline = 0;

    QImage offlinePicture() const { return NiPovezaveImg->picture(); }
    const TwipScale& scale() const { return scale_; }
    SaverState& state() { return state_; }

    // Shows the item at CurrentIndex on the main card after paging,
    // wrapping the index into 1 .. T - 1. The card stays where it is.
    void PrikažiNovico();

signals:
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
    TwipScale scale_;
};

}  // namespace vs
