#include "platform/program_start.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace vs {

std::optional<const char*> NoDisplayReason(const char* qpaPlatform, const char* displayName)
{
    // Another platform plugin (offscreen, a test's) needs no X server.
    if (qpaPlatform && *qpaPlatform && std::strncmp(qpaPlatform, "xcb", 3) != 0)
        return std::nullopt;
    if (!displayName || !*displayName)
        return "DISPLAY is not set";
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return "the X server refused the connection or is not running";
    XCloseDisplay(display);
    return std::nullopt;
}

std::optional<int> EndBeforeStart(const ProgramTexts& texts, int argc, const char* const* argv,
                                  std::FILE* out, std::FILE* err)
{
    // Exact words only: any other text is left to the run-mode switch rule.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(texts.usage, out);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "%s %s\n", texts.name, texts.version);
        return 0;
    }
    const char* displayName = std::getenv("DISPLAY");
    if (const auto reason = NoDisplayReason(std::getenv("QT_QPA_PLATFORM"), displayName)) {
        std::fprintf(err, "%s: cannot open the X display%s%s%s: %s\n", texts.name,
                     displayName && *displayName ? " \"" : "", displayName ? displayName : "",
                     displayName && *displayName ? "\"" : "", *reason);
        return 1;
    }
    return std::nullopt;
}

}  // namespace vs
