/*
 * Fills the run's settings from the store, with a default for each missing key. Numbers go through
 * a table of member pointers; the link is read before the further feeds, because their list is
 * filtered against it. The temporary folder comes from the environment instead.
 */
#include "settings/load_settings.h"

#include "platform/spaces.h"
#include "settings/channels.h"
#include "settings/feed_list.h"
#include "settings/numbers.h"

#include <QUrl>

namespace vs {

QString DefaultFeedUrl()
{
    return PortalAddress(QStringLiteral("/feeds/00.xml"));
}

void ReadNumberSettings(const SettingsStore& store, SettingsValues& values)
{
    // The default takes the same path as stored text: without kKeySeconds, "20" is parsed to
    // 20.0f.
    for (const NumberSetting& s : kNumberSettings)
        values.*s.value = ToSingle(LeadingNumber(store.read(s.key, QString::fromLatin1(s.defaultText))));
}

QString ReadFeedUrl(const SettingsStore& store)
{
    return store.read(kKeyLink, DefaultFeedUrl());
}

QStringList ReadExtraFeedUrls(const SettingsStore& store, const QString& link)
{
    return FeedList(store.read(kKeyFeeds, QString()), link);
}

bool IsChannelFeed(const QString& address)
{
    const QString trimmed = TrimSpaces(address);
    for (const Channel& c : kChannels) {
        // Exact, case-sensitive match once trimmed, so an added trailing slash makes it no channel
        // feed.
        if (trimmed == PortalAddress(QLatin1String(c.feedPath)))
            return true;
    }
    return false;
}

void LoadSettings(const SettingsStore& store, SettingsValues& values, QString& tempDir)
{
    tempDir = TempDirFromEnvironment();
    ReadNumberSettings(store, values);
    values.FeedUrl = ReadFeedUrl(store);
    values.ExtraFeedUrls = ReadExtraFeedUrls(store, values.FeedUrl);
}

QString TempDirFromEnvironment()
{
    // An empty TEMP would leave the file-system root, which no user can write to
    // here, so every download would fail; the usual Unix variables come next.
    QString dir = qEnvironmentVariable("TEMP");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("TMPDIR");
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp");
    // "/var/tmp" becomes "/var/tmp/"; a folder already ending in a slash is kept.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

}  // namespace vs
