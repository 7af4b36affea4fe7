#pragma once

#include "feed/news_store.h"
#include "platform/clock.h"
#include "settings/settings_values.h"

#include <QString>

namespace vs {

// The screen saver's program-wide state. One instance lives for the run;
// tests make a fresh one per case.
struct SaverState {
    SettingsValues settings;
    QString TempDir;           // ends with the path separator
    NewsStore news;            // Items, Pictures, FeedText, CurrentIndex, the shared Record
    LocalSeconds LastConnect = kZeroTime;
    LocalSeconds LastChange = kZeroTime;
    bool SecondaryActive[2] = {false, false};
    qint16 RunMode = 0;        // 1 configure, 2 full screen, 3 preview
};

}  // namespace vs
