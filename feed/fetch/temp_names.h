#pragma once

#include "platform/clock.h"
#include "platform/random.h"

#include <QString>

namespace vs {

// tempDir + "~" + RandomName(19) + ext; tempDir ends with the path separator.
QString TempFileName(const QString& tempDir, const QString& ext, const Clock& clock, Random& random);

// True for a bare file name that TempFileName makes: "~", the time code,
// nine random characters, ".tmp" or ".jpg".
bool IsTempFileName(const QString& fileName);

// The longest a temporary file of a running saver can live is one download
// (bounded by its time limit) and one decode; a file of the saver's own
// pattern, owned by this user and this much older, was left by a run that
// was killed outright.
inline constexpr qint64 kStaleTempFileSeconds = 60 * 60;

// Removes such files from tempDir; the files of other instances running now
// are far younger and stay. Gives how many went.
int RemoveStaleTempFiles(const QString& tempDir);

// A run downloads into a folder of its own, so nobody else can take or plant
// the names it draws: under $XDG_RUNTIME_DIR when that is set (the user's
// own), else under tempDir.
QString TempFolderBase(const QString& tempDir);
// Makes the run's folder under base ("vitrasol-" and six random characters,
// mode 0700, by mkdtemp) and holds a lock on it for the life of the process,
// so no other saver's sweep takes it. Gives its path ending with "/", or an
// empty text when it cannot be made.
QString MakeRunTempFolder(const QString& base);
// Removes this user's run folders under base that no living run holds (a run
// killed outright left them), with everything in them. Gives how many went.
int RemoveStaleTempFolders(const QString& base);

}  // namespace vs
