#pragma once

#include "feed/refresh_feed.h"

#include <QObject>
#include <memory>

namespace vs {

class Clock;
class DualMonFrm;
class Fetcher;
class MainFrm;
class NewsCard;
class Random;
class RefreshView;
struct Platform;
struct SaverState;

// The engine of the running saver. Each tick of the main window's Timer1
// either runs the feed refresh, changes the item on every card in use,
// blinks the footer prompt before a change, or does nothing, judged from
// LastConnect and LastChange against the two intervals.
class Scheduler : public QObject {
    Q_OBJECT
public:
    // The view is the refresh cycle's way to the window.
    Scheduler(SaverState& state, MainFrm& main, RefreshView& view, const Clock& clock,
              Random& random, Fetcher& fetcher);
    ~Scheduler() override;

    // The secondary windows, left (0) and right (1); either may be null. A
    // card changes only while its SecondaryActive flag is set as well.
    void setSecondaryWindows(DualMonFrm* left, DualMonFrm* right);

    // How the refresh fetches the items' pictures (by default each in its turn).
    void setPictureFetching(PictureFetching pictures) { pictures_ = std::move(pictures); }

    // One engine tick. A tick that falls due while the refresh lets events
    // run is not delivered then: it would change the card from a half-filled
    // store. One tick makes up for it as soon as the refresh has ended.
    void tick();

    // The footer prompt of the main card, "več na <host>   [pritisni presledek]".
    static QString promptText();

private:
    friend Scheduler* AttachScheduler(MainFrm&, SaverState&, const Platform&);

    void changeItem();
    void changeMainCard(int segments);
    void changeSecondaryCard(DualMonFrm& window, int segments);
    void pickItem(int segments);
    void showFooterPrompt();

    SaverState& state_;
    MainFrm& main_;
    RefreshView& view_;
    const Clock& clock_;
    Random& random_;
    Fetcher& fetcher_;
    DualMonFrm* secondary_[2] = {nullptr, nullptr};
    PictureFetching pictures_;
    std::unique_ptr<RefreshView> ownedView_;
    bool inTick_ = false;
    bool droppedDuringRefresh_ = false;
    bool firstCardTraced_ = false;
};

// Builds the scheduler for a loaded main window with the platform's clock,
// random source and fetcher, and drives it from the window's Timer1. With
// the real downloader the items' pictures come over kPictureWorkers
// connections of their own.
inline constexpr int kPictureWorkers = 6;
Scheduler* AttachScheduler(MainFrm& main, SaverState& state, const Platform& platform);

}  // namespace vs
