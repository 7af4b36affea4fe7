#pragma once

namespace vs {

class Clock;

// Lets pending window events run once, then returns.
void processPendingEvents();

// Sleeps until at least one event arrives and lets the events run.
void waitForEvents();
// Posts an empty event, ending a waitForEvents(). Callable from any thread.
void wakeEventWait();

// Waits the given seconds on the monotonic clock while events keep running;
// sleeps in the event loop instead of spinning. Returns early when the program quits.
void waitSeconds(const Clock& clock, double seconds);

}  // namespace vs
