#pragma once

#include "feed/news_store.h"
#include "platform/clock.h"
#include "settings/settings_values.h"

#include <QString>

namespace vs {

// What the run does; the command line decides it.
enum class RunMode { Configure, FullScreen, Preview };

// The screen saver's program-wide state. One instance lives for the run;
// tests make a fresh one per case.
struct SaverState {
    SettingsValues settings;
    QString TempDir;           // ends with the path separator
    QString CacheDir;          // the user's cache between runs; empty: nothing is kept
    NewsStore news;            // Items, Pictures, FeedText, CurrentIndex, the shared Record
    LocalSeconds LastConnect = kZeroTime;
    LocalSeconds LastChange = kZeroTime;
    bool SecondaryActive[2] = {false, false};
    RunMode Mode = RunMode::FullScreen;
};

}  // namespace vs
