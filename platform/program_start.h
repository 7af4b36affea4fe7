#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vs {

// What a program says about itself before any window system is touched.
struct ProgramTexts {
    const char* name;     // as on the command line, "vitrasol"
    const char* usage;    // printed for --help, ends with a line feed
    const char* version;  // "1.0"
};

// Runs before the QApplication exists. An argument list of exactly "--help"
// or "--version" prints the usage or the version to out and gives 0. When
// the X display cannot be reached it writes one line to err and gives 1, so
// the window system never aborts the process. nullopt: start normally.
std::optional<int> EndBeforeStart(const ProgramTexts& texts, int argc, const char* const* argv,
                                  std::FILE* out = stdout, std::FILE* err = stderr);

// Why no X display can be reached, or nullopt when one answers (or Qt is told
// to use another platform). displayName is $DISPLAY, null when unset.
std::optional<std::string> NoDisplayReason(const char* qpaPlatform, const char* displayName);

}  // namespace vs
