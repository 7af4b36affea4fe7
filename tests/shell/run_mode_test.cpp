#include "shell/run_mode.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

TEST(RunModeFromCommandLine, SwitchTable)
{
    struct Case { const char* line; qint16 mode; };
    const Case cases[] = {
        {"", kRunFullScreen},
        {"   ", kRunFullScreen},
        {"/S", kRunFullScreen},
        {"/s", kRunFullScreen},
        {"  /s  ", kRunFullScreen},
        {"/C", kRunConfigure},
        {"/c", kRunConfigure},
        {"/c:1234567", kRunConfigure},    // a colon and the host's window are ignored
        {"   /C 42", kRunConfigure},
        {"/P 4711", kRunPreview},
        {"/p4711", kRunPreview},
        {" /p", kRunPreview},
        {"-c", kRunFullScreen},            // a minus sign is not the switch
        {"-p 4711", kRunFullScreen},
        {"/X", kRunFullScreen},
        {"/", kRunFullScreen},
        {"saver", kRunFullScreen},
        {"\t/c", kRunFullScreen},          // only spaces are cut, so the switch is a tab and "/"
        {"/configure", kRunConfigure},     // two characters decide
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunModeFromCommandLine(QString::fromUtf8(c.line)), c.mode) << '"' << c.line << '"';
}

TEST(TrailingNumber, TakesTheLastRunOfDigits)
{
    struct Case { const char* text; std::optional<qint32> number; };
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

TEST(CommandLineFromArguments, JoinsTheArgumentsAfterTheProgram)
{
    EXPECT_EQ(CommandLineFromArguments({"vitrasol"}), QString());
    EXPECT_EQ(CommandLineFromArguments({"vitrasol", "/p", "4711"}), "/p 4711");
    EXPECT_EQ(CommandLineFromArguments({"vitrasol", "/p4711"}), "/p4711");
    EXPECT_EQ(CommandLineFromArguments({"/usr/bin/vitrasol", "/c:77"}), "/c:77");
}

}  // namespace
}  // namespace vs
