#pragma once

#include "feed/refresh_view.h"

namespace vs {

class MainFrm;

// The refresh cycle's view of the main window: its loading panel (Picture3
// with the track Picture5, the fill Picture4 and Label6), the card Picture1
// and the offline picture NiPovezaveImg.
class MainFrmRefreshView final : public RefreshView {
public:
    explicit MainFrmRefreshView(MainFrm& main) : main_(main) {}

    void showLoadingPanel() override;
    void hideLoadingPanel() override;
    double trackWidth() const override;
    void setFillWidth(float pixels) override;
    void setFeedLabel(const QString& text) override;
    void hideCard() override;
    QImage offlinePicture() const override;
    qreal pictureDevicePixelRatio() const override;

private:
    MainFrm& main_;
};

}  // namespace vs
