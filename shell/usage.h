#pragma once

#include "platform/program_start.h"

namespace vs {

// vitrasol's --help and --version.
extern const ProgramTexts kSaverTexts;

}  // namespace vs
