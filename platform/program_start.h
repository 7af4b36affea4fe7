#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vs {

// A text the programs print on the command line, as the user reads it: in
// Slovene under a Slovene locale, in English otherwise (Messages).
struct Said {
    const char* english;
    const char* slovene;
};

// What a program says about itself before any window system is touched.
struct ProgramTexts {
    const char* name;  // as on the command line, "vitrasol"
    Said usage;        // printed for --help, ends with a line feed
    const char* version;  // "1.0"
};

// The language of messages as the C library chooses it: LC_ALL, else
// LC_MESSAGES, else LANG, the first that is set and not empty; Slovene when
// it is "sl" or starts with "sl_", "sl." or "sl@". Null for unset.
enum class Language { English, Slovene };
Language MessageLanguage(const char* lcAll, const char* lcMessages, const char* lang);
// The same from the process environment.
Language MessageLanguage();
// The text in that language.
const char* Messages(const Said& text, Language language);

// Runs before the QApplication exists. An argument list of exactly "--help"
// or "--version" prints the usage or the version to out and gives 0. When
// the X display cannot be reached it writes one line to err and gives 1, so
// the window system never aborts the process. nullopt: start normally.
// Texts are in the language of messages.
std::optional<int> EndBeforeStart(const ProgramTexts& texts, int argc, const char* const* argv,
                                  std::FILE* out = stdout, std::FILE* err = stderr);

// Why no X display can be reached, or nullopt when one answers (or Qt is told
// to use another platform), in the given language; a server's own reason is
// given as the server said it. displayName is $DISPLAY, null when unset.
std::optional<std::string> NoDisplayReason(const char* qpaPlatform, const char* displayName,
                                           Language language = Language::English);

}  // namespace vs
