/*
 * Joins folder, tilde, random name and extension into a path, creating no file.
 */
#include "feed/temp_names.h"

#include "feed/random_name.h"

namespace vs {

QString TempFileName(const QString& tempDir, const QString& ext, const Clock& clock, Random& random)
{
    return tempDir + QLatin1Char('~') + RandomName(19, clock, random) + ext;
}

}  // namespace vs
