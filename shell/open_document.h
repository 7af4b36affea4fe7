#pragma once

#include <QString>

namespace vs {

class Browser;
class Clock;

// Whether an address may go to the desktop's URL handler: an absolute http or
// https address with a host. The address comes from the feed, outside input.
bool IsWebAddress(const QString& address);

// Hands a web address to the browser and returns without waiting for it.
// Anything else (empty, file:, javascript:, a path, a program) is not opened,
// and nothing is reported.
void OpenDocument(Browser& browser, const QString& address);

// Waits the given seconds on the monotonic clock while pending events run,
// sleeping in the event loop. A clock jump (midnight, a changed time) neither
// shortens nor stretches it. Returns early when the program ends.
void WaitSeconds(const Clock& clock, double seconds);

}  // namespace vs
