/*
 * Checks the list of extra feed addresses on its way between stored text and program. FeedList
 * splits a text into words, drops damaged ones, repeats and the address already given as Link, and
 * keeps the first ten of the rest; FeedListText joins a list into such a text again. The last test
 * takes the same rules through a settings file with LoadSettings and ReadExtraFeedUrls, so it also
 * depends on how the store reads quoted and unquoted values.
 */
#include "settings/feed_list.h"

#include "settings/load_settings.h"
#include "settings_fixture.h"

#include <ostream>

// Found by argument lookup for QString, so a failing list prints its texts.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace vs {
namespace {

QStringList numbered(int count)
{
    QStringList addresses;
    for (int i = 1; i <= count; ++i)
        addresses << QStringLiteral("https://vir%1.example/rss").arg(i);
    return addresses;
}

TEST(FeedList, ReadsTheStoredText)
{
    // Two more than the limit, so that the cases below can show the cut.
    const QStringList twelve = numbered(12);
    const struct {
        const char* what;
        QString text;
        QString link;
        QStringList addresses;
    } cases[] = {
        {"empty", "", "", {}},
        {"only white space", " \t \n ", "", {}},
        {"one", "https://a.si/rss", "", {"https://a.si/rss"}},
        {"spaces, tabs and breaks, also at the ends",
         "  https://a.si/rss   https://b.si/rss\t\thttps://c.si/rss \r\n",
         "",
         {"https://a.si/rss", "https://b.si/rss", "https://c.si/rss"}},
        {"every form Link takes, kept as written",
         "www.a.si feed://b.si/rss feed:https://c.si/x d.si:8080/rss //e.si http://f.si/?a=1&b=2",
         "",
         {"www.a.si", "feed://b.si/rss", "feed:https://c.si/x", "d.si:8080/rss", "//e.si",
          "http://f.si/?a=1&b=2"}},
        {"percent-encoded spaces stay inside their address", "https://a.si/moj%20vir.xml", "",
         {"https://a.si/moj%20vir.xml"}},
        {"damaged words are left out",
         "ftp://a.si mailto:urednik@a.si javascript:alert(1) http:// https:///rss \"https://q.si\" "
         "::: \x01\x02 https://ok.si",
         "",
         {"https://ok.si"}},
        {"another way of writing an earlier one",
         "https://a.si/rss HTTPS://A.SI/rss https://a.si/rss#vrh feed://a.si/rss a.si/rss "
         "https://a.si/x/../rss https://www.b.si www.b.si https://www.b.si/",
         "",
         {"https://a.si/rss", "https://www.b.si"}},
        {"the same place over http is another address", "http://a.si/rss https://a.si/rss", "",
         {"http://a.si/rss", "https://a.si/rss"}},
        {"Link itself, in any form", "a.si/rss https://b.si feed://a.si/rss", " https://a.si/rss ",
         {"https://b.si"}},
        {"a channel in Link leaves the other channels", "http://portal.example/feeds/00.xml "
         "http://portal.example/feeds/01.xml", "http://portal.example/feeds/00.xml",
         {"http://portal.example/feeds/01.xml"}},
        {"more than ten: the first ten", twelve.join(u' '), "", twelve.mid(0, kMaxExtraFeeds)},
        {"ten counted after the damaged and the doubled",
         "ftp://x " + twelve.mid(0, 5).join(u' ') + " " + twelve[0] + " gopher://x " + twelve.mid(5).join(u' '),
         "",
         twelve.mid(0, kMaxExtraFeeds)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedList(c.text, c.link), c.addresses) << c.what;
}

TEST(FeedList, TextSeparatesBySingleSpacesAndReadsBack)
{
    const struct {
        QStringList addresses;
        // White space at the ends of an address is trimmed and blank entries vanish. White space
        // inside is percent-encoded, since a plain space or tab would split the address in two on
        // reading; U+00A0 becomes its two UTF-8 bytes, %C2%A0.
        QString text;
    } cases[] = {
        {{}, ""},
        {{"https://a.si/rss", "www.b.si"}, "https://a.si/rss www.b.si"},
        {{" https://a.si/rss ", "", "  "}, "https://a.si/rss"},
        {{"https://a.si/moj vir.xml", "https://b.si/a\tb"}, "https://a.si/moj%20vir.xml https://b.si/a%09b"},
        {{QString::fromUtf8("https://a.si/\xC2\xA0x")}, "https://a.si/%C2%A0x"},
    };
    for (const auto& c : cases) {
        const QString text = FeedListText(c.addresses);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(FeedList(text), FeedList(c.text));
    }
    // A list of exactly the limit must come back whole; with one more address the reader would cut
    // it.
    const QStringList ten = numbered(kMaxExtraFeeds);
    EXPECT_EQ(FeedList(FeedListText(ten)), ten);
}

using ExtraFeedsStoreTest = SettingsFixture;

TEST_F(ExtraFeedsStoreTest, LoadSettingsReadsViriBesideLink)
{
    const struct {
        QByteArray file;
        QStringList extra;
    } cases[] = {
        {"", {}},
        {"[Nastavitve]\nViri=\n", {}},
        {"[Nastavitve]\nLink=https://a.si/rss\nViri= https://b.si  a.si/rss\twww.c.si \n",
         {"https://b.si", "www.c.si"}},
        {"[Nastavitve]\nViri=\"https://b.si\\thttps://c.si\"\n", {"https://b.si", "https://c.si"}},
    };
    // In the third file a.si/rss is dropped because it names the same place as Link. In the fourth
    // the file holds a backslash and a t inside quotes, which the store reads as a tab, so the
    // value splits into two addresses.
    for (const auto& c : cases) {
        putFile(c.file);
        // Fresh values for each file, so that nothing read from the previous one can satisfy the
        // comparison.
        SettingsValues v;
        QString temp;
        LoadSettings(SettingsStore(), v, temp);
        EXPECT_EQ(v.ExtraFeedUrls, c.extra) << c.file.constData();
    }
    const QStringList ten = numbered(kMaxExtraFeeds);
    ASSERT_TRUE(SettingsStore().write(kKeyFeeds, FeedListText(ten)));
    EXPECT_EQ(ReadExtraFeedUrls(SettingsStore(), DefaultFeedUrl()), ten);
}

}  // namespace
}  // namespace vs
