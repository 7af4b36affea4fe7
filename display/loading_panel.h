#pragma once

#include "display/card_controls.h"
#include "platform/twips.h"

#include <QWidget>

namespace vs {

// The progress track: light grey inside a sunken border. Its children are
// placed in its interior, inside the border, and clipped to it.
class ProgressTrack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;
    explicit ProgressTrack(QWidget* parent);
    QRect interior() const { return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The progress fill inside the track; its width is set in (fractional) pixels.
class ProgressFill : public QWidget {
    Q_OBJECT
public:
    explicit ProgressFill(ProgressTrack* track);
    void setFillWidth(double pixels);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fillWidth_ = 0;
};

// The loading panel of the main window: the wait message, the feed address
// and the progress bar on the loading-panel picture. Measures in pixels.
class LoadingPanel : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPanel(QWidget* parent, TwipScale scale = {});

    void setFeedLabel(const QString& text) { feedLabel_->setText(text); }
    // The progress bar: how wide the track is and how much of it is filled, in pixels.
    double trackWidth() const { return track_->width(); }
    void setFillWidth(double pixels) { fill_->setFillWidth(pixels); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    DesignLabel* waitMessage_;  // Label7
    DesignLabel* feedLabel_;    // Label6: the feed address, sized to its text
    ProgressTrack* track_;      // Picture5
    ProgressFill* fill_;        // Picture4
};

}  // namespace vs
