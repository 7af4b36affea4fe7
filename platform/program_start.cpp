/*
 * Decides, before the program proper starts, whether it should end at once: after answering a lone
 * --help or --version, or because no X display can be opened. EndBeforeStart() picks the language
 * from the locale variables, handles the two words, then asks NoDisplayReason(), which makes a
 * trial connection when the platform is xcb or unnamed. An exit code means stop; nullopt means go
 * on.
 */
#include "platform/program_start.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vs {
namespace {

// Every text of the start, in the programs' two languages.
const Said kNoDisplaySet{"DISPLAY is not set", "spremenljivka DISPLAY ni nastavljena"};
const Said kRefused{"the X server refused the connection or is not running",
                    "stre\u017enik X je povezavo zavrnil ali pa ne te\u010de"};
// The arguments are program name, display name and reason, in that order in both languages, since
// one fprintf call serves both.
const Said kCannotOpenNamed{"%s: cannot open the X display \"%s\": %s\n",
                            "%s: zaslona X \u201e%s\u201c ni mogo\u010de odpreti: %s\n"};
const Said kCannotOpen{"%s: cannot open the X display: %s\n", "%s: zaslona X ni mogo\u010de odpreti: %s\n"};

bool isSlovene(const char* locale)
{
    // strchr also finds the closing NUL, so a bare "sl" matches as "sl_SI" does, while "slk" does
    // not.
    return std::strncmp(locale, "sl", 2) == 0 && std::strchr("_.@", locale[2]) != nullptr;
}

// libxcb writes a refusing server's reason ("Authorization required, ...")
// to stderr itself; catch it so that it ends up in the program's one line.
std::string connectionError(const char* displayName, Language language)
{
    // Standard error belongs to the whole process, so anything written to it until it is restored
    // lands in this pipe. If the pipe cannot be set up, the connection is still tried, without
    // catching the text.
    int pipeFds[2] = {-1, -1};
    int savedErr = -1;
    bool catching = pipe(pipeFds) == 0;
    if (catching) {
        std::fflush(stderr);
        savedErr = dup(STDERR_FILENO);
        catching = savedErr >= 0 && dup2(pipeFds[1], STDERR_FILENO) >= 0;
        // Standard error now holds the write end, so putting the saved one back later closes the
        // last copy here and lets the read see the end.
        close(pipeFds[1]);
        if (!catching) {
            close(pipeFds[0]);
            if (savedErr >= 0)
                close(savedErr);
        }
    }
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // object is released either way.
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    std::string said;
    if (catching) {
        dup2(savedErr, STDERR_FILENO);
        close(savedErr);
        // The read must not wait when nothing was written and something else still holds the write
        // end.
        fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        char buffer[512];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        close(pipeFds[0]);
        if (n > 0)
            said.assign(buffer, std::size_t(n));
    }
    if (!failed)
        return {};
    // An empty result means the connection worked, so a failure without text gets the general
    // reason instead.
    said = said.substr(0, said.find('\n'));
    return said.empty() ? Messages(kRefused, language) : said;
}

}  // namespace

Language MessageLanguage(const char* lcAll, const char* lcMessages, const char* lang)
{
    // The first variable that is set and not empty decides alone: with LC_ALL empty, LC_MESSAGES
    // "de_DE" and LANG "sl_SI" the answer is English.
    for (const char* locale : {lcAll, lcMessages, lang})
        if (locale && *locale)
            return isSlovene(locale) ? Language::Slovene : Language::English;
    return Language::English;
}

Language MessageLanguage()
{
    return MessageLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

const char* Messages(const Said& text, Language language)
{
    return language == Language::Slovene ? text.slovene : text.english;
}

// Gives nullopt when nothing stands in the way of a start. A missing or empty platform name is
// treated like xcb.
std::optional<std::string> NoDisplayReason(const char* qpaPlatform, const char* displayName, Language language)
{
    // Another platform plugin (offscreen, a test's) needs no X server.
    if (qpaPlatform && *qpaPlatform && std::strncmp(qpaPlatform, "xcb", 3) != 0)
        return std::nullopt;
    if (!displayName || !*displayName)
        return Messages(kNoDisplaySet, language);
    std::string error = connectionError(displayName, language);
    if (error.empty())
        return std::nullopt;
    return error;
}

std::optional<int> EndBeforeStart(const ProgramTexts& texts, int argc, const char* const* argv,
                                  std::FILE* out, std::FILE* err)
{
    const Language language = MessageLanguage();
    // Exact words only: any other text is left to the run-mode switch rule.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Messages(texts.usage, language), out);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "%s %s\n", texts.name, texts.version);
        return 0;
    }
    const char* displayName = std::getenv("DISPLAY");
    // This comes after --help and --version, so both work without an X server.
    if (const auto reason = NoDisplayReason(std::getenv("QT_QPA_PLATFORM"), displayName, language)) {
        if (displayName && *displayName)
            std::fprintf(err, Messages(kCannotOpenNamed, language), texts.name, displayName, reason->c_str());
        else
            std::fprintf(err, Messages(kCannotOpen, language), texts.name, reason->c_str());
        return 1;
    }
    return std::nullopt;
}

}  // namespace vs
