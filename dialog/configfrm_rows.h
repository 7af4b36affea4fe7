#pragma once

// What the building of the settings dialog and the reading of what it holds
// both name: the number rows of Frame1, and the place of the feed of one's
// own among the options.

#include "settings/channels.h"

namespace vs::configfrm_detail {

// The option of the feed of one's own in the option group, after the channels.
inline constexpr int kOwnFeed = int(kChannels.size());

// The rows of Frame1: caption, unit, and how a screen reader says the unit.
struct NumberRow {
    const char* caption;
    const char* unit;
    const char* spokenUnit;
    const char* spokenRange;   // the bounds a save holds the value to
    const char* unitsOfRange;  // the unit after "od 1 do 99"
    int top;
};
inline const NumberRow kNumberRows[] = {
    {"Čas med povezavo s strežnikom novic", "min", "v minutah", "Od %1 do %2 minut", "minut", 360},
    {"Čas med zamenjavo novic", "sec", "v sekundah", "Od %1 do %2 sekund", "sekund", 720},
};

}  // namespace vs::configfrm_detail
