#pragma once

#include "settings/settings_store.h"
#include "settings/settings_values.h"

namespace vs {

// Setting keys and their defaults, shared by the start-up read and the dialog.
inline const QString kKeyMinutes = QStringLiteral("PoveziSstreznikom");
inline const QString kKeySeconds = QStringLiteral("ZamenjajNovico");
inline const QString kKeyChannel = QStringLiteral("Kanal");
inline const QString kKeyLink = QStringLiteral("Link");

QString DefaultFeedUrl();

// The screen saver's start: the temporary folder, then the four values. Values
// are used as read: no bounds, and "Link" neither trimmed nor checked.
void LoadSettings(const SettingsStore& store, SettingsValues& values, QString& tempDir);

// TEMP, else TMPDIR, else /tmp; always ending in "/".
QString TempDirFromEnvironment();

}  // namespace vs
