#pragma once

#include <functional>
#include <memory>

namespace vs {

class Clock;
class Fetcher;
class Random;
class RefreshView;
struct SaverState;

// How a cycle fetches its items' pictures. Without workers each picture is
// fetched and decoded in its item's turn on the cycle's own fetcher. With
// workers, that many fetchers made by `make` fetch and decode ahead on
// threads of their own; the stores come out the same.
struct PictureFetching {
    std::function<std::unique_ptr<Fetcher>()> make;
    int workers = 0;
};

// The feed refresh cycle: downloads the chosen channel's feed and, when its
// text changed, refills Items and Pictures item by item behind the loading
// panel; a failed download leaves the offline item alone in the stores.
// Runs to its end inside the caller's engine tick; every temporary file it
// makes is gone when it returns.
void RefreshFeed(SaverState& state, RefreshView& view, const Clock& clock, Random& random,
                 Fetcher& fetcher, const PictureFetching& pictures = {});

}  // namespace vs
