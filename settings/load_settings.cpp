#include "settings/load_settings.h"

#include "settings/numbers.h"

namespace vs {

QString DefaultFeedUrl()
{
    return PortalAddress(QStringLiteral("/feeds/00.xml"));
}

void LoadSettings(const SettingsStore& store, SettingsValues& values, QString& tempDir)
{
    tempDir = TempDirFromEnvironment();
    values.RefreshMinutes = ToSingle(LeadingNumber(store.read(kKeyMinutes, QStringLiteral("10"))));
    values.ChangeSeconds = ToSingle(LeadingNumber(store.read(kKeySeconds, QStringLiteral("20"))));
    values.ChannelIndex = ToSingle(LeadingNumber(store.read(kKeyChannel, QStringLiteral("0"))));
    values.FeedUrl = store.read(kKeyLink, DefaultFeedUrl());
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
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

}  // namespace vs
