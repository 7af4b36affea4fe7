#pragma once

#include <functional>
#include <memory>

namespace vs {

class Clock;
class Random;
class Cursor;
class Screens;
class Fetcher;
class Browser;

// Everything from outside that the saver's logic depends on, so tests can
// put their own in: time, chance, downloads, the browser, cursor and screens.
struct Platform {
    Clock& clock;
    Random& random;
    Cursor& cursor;
    Screens& screens;
    Fetcher& fetcher;
    Browser& browser;
    // Makes a fetcher of the same kind for a download worker of its own; when
    // empty, every download goes through `fetcher`, one after another.
    std::function<std::unique_ptr<Fetcher>()> makeFetcher = {};
};

}  // namespace vs
