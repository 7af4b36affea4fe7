/*
 * Answers --help and --version and finds out whether an X server answers, before Qt could abort
 * over a missing display. EndBeforeStart checks the two words first, so they work without a
 * display, then asks NoDisplayReason, which opens and closes a trial connection unless another
 * platform plugin is named. A number is the exit code to end with; nullopt means go on.
 */
#include "platform/program_start.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vs {
namespace {

// libxcb writes a refusing server's reason ("Authorization required, ...")
// to stderr itself; catch it so that it ends up in the program's one line.
std::string connectionError(const char* displayName)
{
    int pipeFds[2] = {-1, -1};
    int savedErr = -1;
    bool catching = pipe(pipeFds) == 0;
    if (catching) {
        // Text still buffered for stderr goes out first, or it could land in the pipe and be taken
        // for libxcb's reason.
        std::fflush(stderr);
        savedErr = dup(STDERR_FILENO);
        catching = savedErr >= 0 && dup2(pipeFds[1], STDERR_FILENO) >= 0;
        close(pipeFds[1]);
        if (!catching) {
            close(pipeFds[0]);
            if (savedErr >= 0)
                close(savedErr);
        }
    }
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    // xcb_connect never returns null, and even a failed connection has to be given back.
    xcb_disconnect(connection);
    std::string said;
    if (catching) {
        // Putting stderr back also drops this process's last write end of the pipe; non-blocking
        // mode keeps the read from waiting when libxcb said nothing.
        dup2(savedErr, STDERR_FILENO);
        close(savedErr);
        fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        char buffer[512];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        close(pipeFds[0]);
        if (n > 0)
            said.assign(buffer, std::size_t(n));
    }
    if (!failed)
        return {};
    // Only the first line is kept; without a line feed, find gives npos and the whole text stays.
    said = said.substr(0, said.find('\n'));
    return said.empty() ? "the X server refused the connection or is not running" : said;
}

}  // namespace

std::optional<std::string> NoDisplayReason(const char* qpaPlatform, const char* displayName)
{
    // Another platform plugin (offscreen, a test's) needs no X server.
    if (qpaPlatform && *qpaPlatform && std::strncmp(qpaPlatform, "xcb", 3) != 0)
        return std::nullopt;
    if (!displayName || !*displayName)
        return "DISPLAY is not set";
    std::string error = connectionError(displayName);
    if (error.empty())
        return std::nullopt;
    return error;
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
        if (displayName && *displayName)
            std::fprintf(err, "%s: cannot open the X display \"%s\": %s\n", texts.name, displayName,
                         reason->c_str());
        else
            std::fprintf(err, "%s: cannot open the X display: %s\n", texts.name, reason->c_str());
        return 1;
    }
    return std::nullopt;
}

}  // namespace vs
