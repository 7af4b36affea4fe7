/*
 * Checks how the program's arguments and a window number from the environment turn into a run mode
 * and, where there is one, a window. The arguments after the program name are read as one line,
 * whose first two characters after leading spaces choose the mode. A preview window comes from the
 * digits at the end of that line, a host window from an option or the environment. The tables go
 * from the switch alone, through the trailing number, to the two combined.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

// The line as a host passes it in one argument.
CommandLine parseLine(const char* line)
{
    // The first entry stands for the program and is skipped. The empty environment text keeps a
    // host window from turning full screen into a preview.
    return ParseCommandLine({QStringLiteral("vitrasol"), QString::fromUtf8(line)}, QString());
}

TEST(ParseCommandLine, SwitchTable)
{
    struct Case { const char* line; RunMode mode; };
    const Case cases[] = {
        {"", RunMode::FullScreen},
        {"   ", RunMode::FullScreen},
        {"/S", RunMode::FullScreen},
        {"/s", RunMode::FullScreen},
        {"  /s  ", RunMode::FullScreen},
        {"/C", RunMode::Configure},
        {"/c", RunMode::Configure},
        {"/c:1234567", RunMode::Configure},    // a colon and the host's window are ignored
        {"   /C 42", RunMode::Configure},
        {"/P 4711", RunMode::Preview},
        {"/p4711", RunMode::Preview},
        {" /p", RunMode::Preview},
        {"-c", RunMode::FullScreen},            // a minus sign is not the switch
        {"-p 4711", RunMode::FullScreen},
        {"/X", RunMode::FullScreen},
        {"/", RunMode::FullScreen},
        {"saver", RunMode::FullScreen},
        {"\t/c", RunMode::FullScreen},          // only spaces are cut, so the switch is a tab and "/"
        {"/configure", RunMode::Configure},     // two characters decide
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLine(c.line).mode, c.mode) << '"' << c.line << '"';
}

TEST(TrailingNumber, TakesTheLastRunOfDigits)
{
    // An empty optional means that no usable number was found, which differs from a number that is
    // 0: "/p 0" gives 0, "/p" gives nothing.
    struct Case { const char* text; std::optional<qint32> number; };
    // Only spaces at the end are cut, and then the digits must reach the end of the text, so "/p
    // 4711x" gives nothing. A minus sign is not part of the run, which makes "/p -5" give 5. The
    // largest accepted value is 2147483647, the limit of qint32; one more gives nothing and does
    // not wrap round.
    const Case cases[] = {
        {"/P 4711", 4711},
        {"/p4711", 4711},
        {"/p 0004711", 4711},
        {"/p 000000000000000000004711", 4711},  // zeros beyond ten digits still fit
        {"/p 4711   ", 4711},
        {"4711", 4711},
        {"/p 12 34", 34},
        {"/p -5", 5},
        {"/p 0", 0},
        {"/p 2147483647", 2147483647},
        {"/p", std::nullopt},
        {"", std::nullopt},
        {"/p 4711x", std::nullopt},
        {"/p 4711\t", std::nullopt},              // a tab is not cut and ends no digit run
        {"/p 2147483648", std::nullopt},
        {"/p 99999999999999999999999", std::nullopt},
        {"/p \u0664\u0667", std::nullopt},        // digits of other scripts do not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrailingNumber(QString::fromUtf8(c.text)), c.number) << '"' << c.text << '"';
}

TEST(ParseCommandLine, ReadsTheArgumentsAfterTheProgramAsOneLine)
{
    struct Case {
        const char* name;
        QStringList arguments;
        const char* environment;
        RunMode mode;
        std::optional<qint32> previewWindow;
        std::optional<qint64> hostWindow;
    };
    // The two windows exclude each other in these rows. "/p" with "4711" fills previewWindow,
    // while a host's window fills hostWindow and changes the mode from full screen to preview. A
    // bad environment text such as "garbage" leaves full screen as it is.
    const Case cases[] = {
        {"no arguments", {"vitrasol"}, "", RunMode::FullScreen, std::nullopt, std::nullopt},
        {"split preview", {"vitrasol", "/p", "4711"}, "", RunMode::Preview, 4711, std::nullopt},
        {"joined preview", {"vitrasol", "/p4711"}, "", RunMode::Preview, 4711, std::nullopt},
        {"configure", {"/usr/bin/vitrasol", "/c:77"}, "", RunMode::Configure, std::nullopt, std::nullopt},
        {"the program's path is no switch", {"/c"}, "", RunMode::FullScreen, std::nullopt, std::nullopt},
        {"split window option", {"vitrasol", "--window-id", "0x42"}, "", RunMode::Preview, std::nullopt, 0x42},
        {"environment under /s", {"vitrasol", "/s"}, "0x42", RunMode::Preview, std::nullopt, 0x42},
        {"environment under --root", {"vitrasol", "--root"}, "27262983", RunMode::Preview, std::nullopt, 27262983},
        {"no window in the environment", {"vitrasol", "-root"}, "garbage", RunMode::FullScreen, std::nullopt, std::nullopt},
        // A host's window counts only where the switch asks for full screen.
        {"preview beats the environment", {"vitrasol", "/p", "4711"}, "0x42", RunMode::Preview, 4711, std::nullopt},
        {"preview without a number", {"vitrasol", "/p"}, "0x42", RunMode::Preview, std::nullopt, std::nullopt},
        {"configure beats the option", {"vitrasol", "/c", "--window-id", "0x42"}, "0x99", RunMode::Configure,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The environment is handed over as plain text, so these cases neither depend on nor
        // change the variables of the test process.
        const CommandLine parsed = ParseCommandLine(c.arguments, QString::fromUtf8(c.environment));
        EXPECT_EQ(parsed.mode, c.mode) << c.name;
        EXPECT_EQ(parsed.previewWindow, c.previewWindow) << c.name;
        EXPECT_EQ(parsed.hostWindow, c.hostWindow) << c.name;
    }
}

}  // namespace
}  // namespace vs
