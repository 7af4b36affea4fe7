#pragma once

#include "platform/events.h"

#include <QObject>
#include <functional>

namespace vs {

class MainFrm;
class ProgramEnd;
struct Platform;
struct SaverState;

// Key codes the main window acts on; every other released key ends the run.
inline constexpr int kKeySpace = 32;
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyRight = 39;

// How long the saver stays after Space handed the article to the browser.
inline constexpr double kArticleWaitSeconds = 480;

// The mouse rule of every saver window, in the window's own units: a move
// while the baseline is 0 sets it to x + y; a later move whose x + y differs
// from it by more than 50 ends the run. Only the sum counts, compared with
// the first position, in single precision.
bool MouseMoveEnds(float& baseline, double x, double y);

// The main window's input and resize handlers: paging, the article, and the
// exit rules. `unload` is the main window's unload, which ends the program.
class MainInput : public QObject {
    Q_OBJECT
public:
    MainInput(MainFrm& frm, SaverState& state, const Platform& platform, ProgramEnd& end,
              std::function<void()> unload);

    void keyReleased(int keyCode);
    void mouseMoved(double x, double y);
    void resized();

private:
    void openArticleAndLeave();
    void leave();

    MainFrm& frm_;
    SaverState& state_;
    const Platform& platform_;
    ProgramEnd& end_;
    std::function<void()> unload_;
    DeadlineTimer articleWait_;
    float mouseBaseline_ = 0;  // MouseBaseline of the main window
};

}  // namespace vs
