#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vs {

// Reads a whole file; false (and what was read so far) when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& out);
// Deletes a file; false when there was none or it could not be removed.
bool DeleteFile(const QString& path);
// True when anything, a dangling link too, has this name.
bool PathEntryExists(const QString& path);
// Removes the regular files (not links) of dir whose name matches, that the
// real user owns and that were last modified more than ageSeconds ago.
// Gives how many were removed.
int RemoveOwnOldFiles(const QString& dir, const std::function<bool(const QString&)>& nameMatches,
                      qint64 ageSeconds);
// Removes one directory entry; async-signal-safe.
bool UnlinkPath(const char* path) noexcept;
// Removes an empty folder; async-signal-safe.
bool RemoveEmptyFolder(const char* path) noexcept;

// Makes a new folder, mode 0700, named prefix and six random characters
// (mkdtemp), and holds a shared lock on it until the process ends. Its path
// ending with "/", or an empty text when it cannot be made.
QString MakeLockedOwnFolder(const QString& prefix);
// Removes the folders of dir whose name matches, that the real user owns,
// that are older than graceSeconds and that nobody holds locked, with every
// entry in them (nothing in them followed). Gives how many went.
int RemoveUnlockedOwnFolders(const QString& dir, const std::function<bool(const QString&)>& nameMatches,
                             qint64 graceSeconds);

}  // namespace vs
