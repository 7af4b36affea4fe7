#pragma once

#include <QString>

namespace vs {

// The four settings as a program holds them while it runs.
struct SettingsValues {
    float RefreshMinutes = 0;  // minutes between feed downloads
    float ChangeSeconds = 0;   // seconds between item changes
    float ChannelIndex = 0;    // row of the channel table
    QString FeedUrl;           // address of the chosen channel's feed
};

// Host of the news portal, fixed when the programs are built.
QString PortalHost();
// "http://" + PortalHost() + path
QString PortalAddress(const QString& path);

}  // namespace vs
