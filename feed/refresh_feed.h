#pragma once

namespace vs {

class Clock;
class Fetcher;
class Random;
class RefreshView;
struct SaverState;

// The feed refresh cycle: downloads the chosen channel's feed and, when its
// text changed, refills Items and Pictures item by item behind the loading
// panel; a failed download leaves the offline item alone in the stores.
// Runs to its end inside the caller's engine tick; every temporary file it
// makes is gone when it returns.
void RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                 Fetcher& fetcher);

}  // namespace vs
