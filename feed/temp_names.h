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

}  // namespace vs
