#pragma once

#include <QImage>
#include <QString>

namespace vs {

// What the refresh cycle does to the main window, without reaching Widgets:
// the loading panel with its progress bar and feed label, and the offline
// picture.
class RefreshView {
public:
    virtual ~RefreshView() = default;

    virtual void showLoadingPanel() = 0;
    virtual void hideLoadingPanel() = 0;
    // Width of the progress track, in the panel's pixels.
    virtual double trackWidth() const = 0;
    virtual void setFillWidth(float pixels) = 0;
    virtual void setFeedLabel(const QString& text) = 0;
    virtual QImage offlinePicture() const = 0;
    // Item pictures are decoded at the frame's size times this ratio.
    virtual qreal pictureDevicePixelRatio() const { return 1.0; }
};

}  // namespace vs
