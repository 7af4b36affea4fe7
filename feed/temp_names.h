#pragma once

#include "platform/clock.h"
#include "platform/random.h"

#include <QString>

namespace vs {

// tempDir + "~" + RandomName(19) + ext; tempDir ends with the path separator.
QString TempFileName(const QString& tempDir, const QString& ext, const Clock& clock, Random& random);

}  // namespace vs
