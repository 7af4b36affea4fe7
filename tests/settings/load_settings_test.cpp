/*
 * Checks how stored settings become values: defaults from an empty store, numbers read leniently
 * from text, and the temporary folder taken from the environment. The first two tests need the
 * fixture's fresh config home, while the last names its own store path.
 */
#include "settings/load_settings.h"

#include "settings_fixture.h"

namespace vs {
namespace {

using LoadSettingsTest = SettingsFixture;

TEST_F(LoadSettingsTest, NothingStoredGivesDefaults)
{
    SettingsValues v;
    QString temp;
    LoadSettings(SettingsStore(), v, temp);
    EXPECT_EQ(v.RefreshMinutes, 10);
    EXPECT_EQ(v.ChangeSeconds, 20);
    EXPECT_EQ(v.ChannelIndex, 0);
    EXPECT_EQ(v.FeedUrl, "http://" VS_PORTAL_HOST_FOR_TESTS "/feeds/00.xml");
    EXPECT_EQ(v.FeedUrl, DefaultFeedUrl());
}

TEST_F(LoadSettingsTest, StoredTextsAreUsedAsRead)
{
    putFile("[Nastavitve]\n"
            "PoveziSstreznikom=abc\n"
            "ZamenjajNovico=\n"
            "Kanal=500\n"
            "Link=\"  http://x/feeds/01.xml \"\n");
    SettingsValues v;
    QString temp;
    LoadSettings(SettingsStore(), v, temp);
    // A key that is present keeps its default out, even when its text holds no number: "abc" and
    // the empty text both give 0, not 10 and 20.
    EXPECT_EQ(v.RefreshMinutes, 0);
    EXPECT_EQ(v.ChangeSeconds, 0);
    EXPECT_EQ(v.ChannelIndex, 500);  // no bounds on reading
    EXPECT_EQ(v.FeedUrl, "  http://x/feeds/01.xml ");
}

TEST(TempDirFromEnvironment, Table)
{
    const struct { const char* temp; const char* tmpdir; const char* dir; } cases[] = {
        {"/var/t", nullptr, "/var/t/"},
        {"/var/t/", "/x", "/var/t/"},
        {"", "/x", "/x/"},
        {nullptr, "/x/", "/x/"},
        {nullptr, "", "/tmp/"},
        {nullptr, nullptr, "/tmp/"},
        {"", "", "/tmp/"},
    };
    for (const auto& c : cases) {
        // The environment outlives a loop pass, so each row sets or clears both variables;
        // otherwise the previous row's folder would leak into this one.
        c.temp ? qputenv("TEMP", c.temp) : qunsetenv("TEMP");
        c.tmpdir ? qputenv("TMPDIR", c.tmpdir) : qunsetenv("TMPDIR");
        EXPECT_EQ(TempDirFromEnvironment(), c.dir) << (c.temp ? c.temp : "unset");
        SettingsValues v;
        QString temp;
        LoadSettings(SettingsStore("/nonexistent/Zelmora.ini"), v, temp);
        EXPECT_EQ(temp, c.dir);
    }
}

}  // namespace
}  // namespace vs
