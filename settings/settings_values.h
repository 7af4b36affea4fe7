#pragma once

#include <QString>
#include <QStringList>

namespace vs {

// The settings as a program holds them while it runs.
struct SettingsValues {
    float RefreshMinutes = 0;  // minutes between feed downloads
    float ChangeSeconds = 0;   // seconds between item changes
    float ChannelIndex = 0;    // row of the channel table
    QString FeedUrl;           // address of the chosen channel's feed
    // Further feeds of the user's own ("Viri"), as written; none by default.
    QStringList ExtraFeedUrls;
};

// Host of the news portal, fixed when the programs are built.
QString PortalHost();
// "http://" + PortalHost() + path
QString PortalAddress(const QString& path);

}  // namespace vs
