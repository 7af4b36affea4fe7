#pragma once

#include "settings/settings_store.h"
#include "settings/settings_values.h"

#include <limits>

namespace vs {

// Setting keys, shared by the start-up read and the dialog.
inline const QString kKeyMinutes = QStringLiteral("PoveziSstreznikom");
inline const QString kKeySeconds = QStringLiteral("ZamenjajNovico");
inline const QString kKeyChannel = QStringLiteral("Kanal");
inline const QString kKeyLink = QStringLiteral("Link");
// Further feeds of the user's own, in FeedListText's form; absent or empty
// for none.
inline const QString kKeyFeeds = QStringLiteral("Viri");

QString DefaultFeedUrl();

// The numeric settings, each once: key, default as stored, the value it
// fills, and the bounds a confirmed dialog holds it to (none for the channel,
// which the dialog sets from its options).
struct NumberSetting {
    const QString& key;
    const char* defaultText;
    float SettingsValues::*value;
    float least;
    float most;
};

inline const NumberSetting kNumberSettings[] = {
    {kKeyMinutes, "10", &SettingsValues::RefreshMinutes, 1, 99},
    {kKeySeconds, "20", &SettingsValues::ChangeSeconds, 10, 99},
    {kKeyChannel, "0", &SettingsValues::ChannelIndex, std::numeric_limits<float>::lowest(),
     std::numeric_limits<float>::max()},
};

// The three numbers as stored (their leading number), defaults where a key is missing.
void ReadNumberSettings(const SettingsStore& store, SettingsValues& values);
// The link as stored, else the first channel's feed.
QString ReadFeedUrl(const SettingsStore& store);
// The further feeds as stored (FeedList), leaving out those that are `link`.
QStringList ReadExtraFeedUrls(const SettingsStore& store, const QString& link);

// Whether the address, spaces around it aside, is one of the channels' feeds.
bool IsChannelFeed(const QString& address);

// The screen saver's start: the temporary folder, then the values. Values
// are used as read: no bounds, and "Link" neither trimmed nor checked; of
// "Viri" only what FeedList reads as addresses.
void LoadSettings(const SettingsStore& store, SettingsValues& values, QString& tempDir);

// TEMP, else TMPDIR, else /tmp; always ending in "/".
QString TempDirFromEnvironment();

}  // namespace vs
