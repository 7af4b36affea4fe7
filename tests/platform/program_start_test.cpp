/*
 * Checks what is settled before the program proper starts: the language its messages take from the
 * locale variables, and the text and exit code it gives for a help request or a missing display.
 * The language table passes the variables as plain arguments. The other test goes through the real
 * environment and hands EndBeforeStart temporary files in place of the output streams, so both
 * texts can be compared byte for byte. Its fixture clears the variables before a test and restores
 * them after it, because they belong to the whole process.
 */
#include "platform/program_start.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vs {
namespace {

// The C library's order: LC_ALL over LC_MESSAGES over LANG, an empty one as unset.
TEST(MessageLanguage, IsSloveneUnderASloveneLocaleOfMessages)
{
    // A null pointer stands for an unset variable. "C" in LC_ALL hides a Slovene LANG, while empty
    // strings in the first two places let LANG decide.
    const struct { const char *all, *messages, *lang; Language expected; } cases[] = {
        {nullptr, nullptr, "sl_SI.UTF-8", Language::Slovene},
        {nullptr, nullptr, "sl", Language::Slovene},
        {nullptr, nullptr, "sl_SI@euro", Language::Slovene},
        {nullptr, nullptr, "sl.ISO-8859-2", Language::Slovene},
        {nullptr, "sl_SI.UTF-8", "en_GB.UTF-8", Language::Slovene},
        {"sl_SI.UTF-8", "en_US.UTF-8", "en_US.UTF-8", Language::Slovene},
        {"", "", "sl_SI.UTF-8", Language::Slovene},
        {"C", nullptr, "sl_SI.UTF-8", Language::English},
        {nullptr, "en_US.UTF-8", "sl_SI.UTF-8", Language::English},
        {nullptr, nullptr, "C.UTF-8", Language::English},
        {nullptr, nullptr, "slk_SK", Language::English},  // not "sl" followed by its end
        {nullptr, nullptr, "de_DE", Language::English},
        {nullptr, nullptr, nullptr, Language::English},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageLanguage(c.all, c.messages, c.lang), c.expected)
            << (c.all ? c.all : "-") << ' ' << (c.messages ? c.messages : "-") << ' ' << (c.lang ? c.lang : "-");
}

// What a program prints before it starts, in the environment's language.
class EndBeforeStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY", "QT_QPA_PLATFORM"}) {
            // qgetenv gives an empty array for an unset variable as well as for an empty one, so
            // the flag is what lets TearDown tell them apart.
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value, set] : saved_)
            set ? qputenv(name, value) : qunsetenv(name);
    }

    // The program's output and error output for these arguments, and its exit.
    static std::string run(const char* const* argv, int argc, std::string* err = nullptr, int* code = nullptr)
    {
        std::FILE* out = std::tmpfile();
        std::FILE* errOut = std::tmpfile();
        const std::optional<int> end = EndBeforeStart(kTexts, argc, argv, out, errOut);
        // An empty result, meaning no end, is reported as -1, so it cannot pass for the expected 0
        // or 1.
        if (code)
            *code = end.value_or(-1);
        const std::string said = contents(out);
        if (err)
            *err = contents(errOut);
        std::fclose(out);
        std::fclose(errOut);
        return said;
    }
    static std::string contents(std::FILE* f)
    {
        // The stream stands at its end after the writing, and C requires a repositioning between
        // writing and reading the same stream.
        std::rewind(f);
        std::string s;
        // c is an int so that EOF stays distinct from every byte value; the bytes of UTF-8 letters
        // such as č pass through unchanged.
        for (int c; (c = std::fgetc(f)) != EOF;)
            s += char(c);
        return s;
    }

    static constexpr ProgramTexts kTexts{"vitrasol", {"Usage: vitrasol\n", "Uporaba: vitrasol\n"}, "1.0"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved_;
};

TEST_F(EndBeforeStartTest, HelpAndTheDisplayMessageInTheUsersLanguage)
{
    const char* help[] = {"vitrasol", "--help"};
    const char* start[] = {"vitrasol", "/s"};
    const struct { const char* lang; const char* usage; const char* noDisplay; } cases[] = {
        {"en_US.UTF-8", "Usage: vitrasol\n", "vitrasol: cannot open the X display: DISPLAY is not set\n"},
        {"sl_SI.UTF-8", "Uporaba: vitrasol\n",
         "vitrasol: zaslona X ni mogoče odpreti: spremenljivka DISPLAY ni nastavljena\n"},
    };
    for (const auto& c : cases) {
        // LANG alone decides here, since SetUp has removed LC_ALL and LC_MESSAGES.
        qputenv("LANG", c.lang);
        std::string err;
        int code = -1;
        EXPECT_EQ(run(help, 2, &err, &code), c.usage) << c.lang;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(run(start, 2, &err, &code), "") << c.lang;
        EXPECT_EQ(err, c.noDisplay) << c.lang;
        EXPECT_EQ(code, 1);
    }
}

}  // namespace
}  // namespace vs
