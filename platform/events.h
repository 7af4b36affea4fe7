#pragma once

namespace vs {

class Clock;

// Lets pending window events run once, then returns.
void processPendingEvents();

// Waits the given seconds on the monotonic clock while events keep running;
// sleeps in the event loop instead of spinning. Returns early when the program quits.
void waitSeconds(const Clock& clock, double seconds);

}  // namespace vs
