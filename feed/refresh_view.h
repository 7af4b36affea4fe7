#pragma once

#include <QImage>
#include <QString>
#include <functional>

namespace vs {

// What the refresh cycle does to the main window, without reaching Widgets:
// the loading panel with its progress bar and feed label, the news card,
// the offline picture, and one pass of pending events.
class RefreshView {
public:
    virtual ~RefreshView() = default;

    virtual void showLoadingPanel() = 0;
    virtual void hideLoadingPanel() = 0;
    // Width of the progress track, in the panel's pixels.
    virtual double trackWidth() const = 0;
    virtual void setFillWidth(float pixels) = 0;
    virtual void setFeedLabel(const QString& text) = 0;
    virtual void hideCard() = 0;
    // Lets pending window events run once, then returns.
    virtual void runPendingEvents() = 0;
    // Whether the cycle may wait for a download with window events running,
    // rather than blocking them, so that a slow server holds back no key.
    virtual bool waitsWithEvents() const { return false; }
    // Lets window events run, sleeping in between, until done() holds;
    // wake(), callable from any thread, has done() looked at again. A view
    // that does not wait with events returns at once, and the caller blocks.
    virtual void runEventsUntil(const std::function<bool()>& done) { (void)done; }
    virtual void wake() {}
    virtual QImage offlinePicture() const = 0;
    // Item pictures are decoded at the frame's size times this ratio.
    virtual qreal pictureDevicePixelRatio() const { return 1.0; }
};

}  // namespace vs
