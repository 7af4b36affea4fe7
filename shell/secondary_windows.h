#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace vs {

class DualMonFrm;
class ProgramEnd;
class Screens;
struct SaverState;

inline constexpr int kSecondaryCount = 2;

// Where window i is put before it is maximized, in design pixels (measured
// from the primary monitor's top-left corner): 800 px left of the primary
// monitor, or 100 px beyond its right edge; 200 px down.
QPoint SecondaryPlace(int index, QSize primary);

// The caption that carries a window's index: "Dual_Monitor_[0]".
QString SecondaryCaption(int index);

// The index a caption carries: the leading number between "[" and "]".
double CaptionIndex(const QString& caption);

// What the probe makes of one window, from its caption and where it landed.
// True when the window is to be closed: its index is 0 or 1 and it was
// maximized onto the primary monitor (left edge exactly 0 twips).
bool ProbeCloses(const QString& caption, double leftTwips);

// The two black windows beside the primary monitor, full-screen mode only.
// Created, placed, maximized and shown (window 0 first) on construction; each
// probes once on its 1000 ms timer and closes itself when it found no
// monitor of its own, clearing its SecondaryActive flag. A mouse move beyond
// the rule over either ends the run through `unload`.
// When the monitors change, each window still in use is placed and maximized
// again and, once probed, judged again: a window whose monitor is gone closes
// like one that never had a monitor. A closed window never comes back.
class SecondaryWindows : public QObject {
    Q_OBJECT
public:
    SecondaryWindows(SaverState& state, Screens& screens, ProgramEnd& end, std::function<void()> unload);
    ~SecondaryWindows() override;

    // Stays valid for the run, also after the probe closed it; the
    // SecondaryActive flag says whether it is in use.
    DualMonFrm* window(int index) const;

    // One probe of window `index`; its probe timer calls this.
    void probe(int index);

private:
    void create(int index);
    QRect normalGeometry(int index) const;
    void maximize(int index);
    void closeIfOnPrimary(int index);
    void followMonitors();
    void mouseMoved(int index, double xTwips, double yTwips);

    SaverState& state_;
    Screens& screens_;
    ProgramEnd& end_;
    std::function<void()> unload_;
    std::array<std::unique_ptr<DualMonFrm>, kSecondaryCount> windows_;
    std::array<bool, kSecondaryCount> maximized_{};
    std::array<float, kSecondaryCount> mouseBaselines_{};  // each window's MouseBaseline
};

}  // namespace vs
