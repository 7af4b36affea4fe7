#pragma once

#include "shell/program_end.h"

#include <QObject>
#include <QSize>
#include <QTimer>
#include <memory>

namespace vs {

class FeedFindingFetcher;
class MainFrm;
class Scheduler;
class SecondaryWindows;
struct Platform;
struct SaverState;

// One run of the screen saver, full screen or as a preview: owns the main
// window and reaches the program-wide state. Start-up builds it; from then on
// everything happens in the handlers of its windows and timers.
class SaverSession : public QObject {
    Q_OBJECT
public:
    SaverSession(SaverState& state, const Platform& platform);
    ~SaverSession() override;

    // The main window, loaded on first use: the load step runs then.
    MainFrm& mainFrm();

    // Covering the primary monitor, topmost, shown; cursor hidden once.
    void startFullScreen();
    // A child of the host's window at its client size, shown without
    // activation, until the host window goes; with followSize it keeps the
    // host's client size when the host resizes its window.
    void startPreview(qint64 hostWindow, QSize ClientSize, bool followSize);

    // Every exit path of the run ends here: running downloads are cut short,
    // the cursor comes back once if the run hid it, and the program ends.
    void end();
    bool hasEnded() const { return programEnd_.ended(); }

    SaverState& state() { return state_; }
    const Platform& platform() const { return platform_; }
    // The two secondary-monitor windows; null outside full-screen mode.
    SecondaryWindows* secondaryWindows() const { return secondaries_.get(); }

private:
    // What happens while the main window loads, in the order of the design.
    // Secondary-monitor windows and the engine's wiring plug in here.
    void loadStep();
    void watchHost(qint64 hostWindow, bool followSize);

    SaverState& state_;
    const Platform& platform_;
    ProgramEnd programEnd_;
    std::unique_ptr<MainFrm> main_;
    std::unique_ptr<SecondaryWindows> secondaries_;
    // The feed comes through it: "Link" may hold a site's address.
    std::unique_ptr<FeedFindingFetcher> feedFetcher_;
    Scheduler* engine_ = nullptr;  // a child of the main window
    QTimer hostWatch_;
};

}  // namespace vs
