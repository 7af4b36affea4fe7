/*
 * Turns each call of the RefreshView interface into a single call on the main window or one of its
 * controls. It keeps nothing but a reference to that window, so the window must outlive it.
 */
#include "display/main_frm_refresh_view.h"

#include "display/main_frm.h"

namespace vs {

void MainFrmRefreshView::showLoadingPanel() { main_.Picture3->show(); }
void MainFrmRefreshView::hideLoadingPanel() { main_.Picture3->hide(); }
double MainFrmRefreshView::trackWidth() const { return main_.Picture3->Picture5->width(); }
void MainFrmRefreshView::setFillWidth(float pixels) { main_.Picture3->Picture4->setFillWidth(pixels); }
void MainFrmRefreshView::setFeedLabel(const QString& text) { main_.Picture3->setFeedLabel(text); }
void MainFrmRefreshView::hideCard() { main_.Picture1->hide(); }
QImage MainFrmRefreshView::offlinePicture() const { return main_.offlinePicture(); }
qreal MainFrmRefreshView::pictureDevicePixelRatio() const { return main_.devicePixelRatioF(); }

}  // namespace vs
