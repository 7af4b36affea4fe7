/*
 * Checks how a stored news item reaches the widgets of a card. Items go into a NewsStore through
 * its one shared Record; a test then sets CurrentIndex, which counts from 1, and calls FillCard,
 * or showCurrentItem on the main form for paging, and reads the card's child widgets by name.
 * Loading an item overwrites Record, and an index without an item leaves it as it was, so the
 * order of storing, setting and filling decides what a card shows. The footer test needs no store
 * and gives its prompts straight to the card.
 */
#include "controls.h"
#include "display/fill_card.h"
#include "display/main_frm.h"
#include "display/news_card.h"
#include "display/scheduler.h"
#include "settings/settings_values.h"
#include "display_fixture.h"
#include "pinned_zone.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

using test::storeItem;
using test::TestPlatform;

// One flat colour per picture, so reading the single pixel at (0, 0) is enough to tell which
// picture a frame holds.
QImage solid(QColor color)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Three items stored with padded fields; a picture for the first two only.
void storeThree(NewsStore& news)
{
    // The padding, and the tab inside the description, are there to be removed: "  Opis 1\tkonec
    // " has to come out as "Opis 1 konec".
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        storeItem(news, "  Naslov " + n + "  ", " 1. 12. 2026 ", "  http://n.si/" + n + " ",
                  "  Opis " + n + "\tkonec  ");
    }
    // The keys carry no padding although the stored titles do, so the picture is found only if the
    // title is trimmed before the lookup.
    news.Pictures.add(QStringLiteral("naslov 1"), solid(Qt::red));  // case does not matter
    news.Pictures.add(QStringLiteral("Naslov 2"), solid(Qt::green));
}

TEST(FillCard, ShowsTheStoredRecordTrimmedWithLinkAndHiddenFooter)
{
    NewsStore news;
    storeThree(news);
    NewsCard card(CardStacking::Main);
    // Shown first, so that the isHidden check below proves that filling the card hid it. The card
    // itself is never shown, which is why the test asks for the label's own hidden flag and not
    // for its visibility.
    test::Child<TagLabel>(card, "Label3").show();
    news.CurrentIndex = 1;
    FillCard(card, news);
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").text(), QStringLiteral("Naslov 1"));
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label4").text(), QStringLiteral("1. 12. 2026"));
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label2").text(), QStringLiteral("Opis 1 konec"));  // white space collapsed
    EXPECT_EQ(card.link(), QStringLiteral("http://n.si/1"));
    EXPECT_TRUE(test::Child<TagLabel>(card, "Label3").isHidden());
    EXPECT_EQ(test::Child<ImageBox>(card, "Image1").picture().pixelColor(0, 0), QColor(Qt::red));
    // The title label has to be fitted to its new text, not left at an earlier size.
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").size(), test::Child<DesignLabel>(card, "Label1").sizeHint());
}

// A card shows text, whatever the feed wrote: here an RSS item with entities
// in its title and escaped HTML in its description. Its picture is filed
// under the title as stored, and the link stays as stored (Space decodes it).
TEST(FillCard, ShowsTheTextOfAnItemWrittenWithEntitiesAndHtml)
{
    // Decoding the entities turns &lt;b&gt; into a real tag, which must then be dropped while its
    // text stays.
    const QString title = QStringLiteral("&Scaron;port &amp; kultura &#8211; &lt;b&gt;pregled&lt;/b&gt;");
    // Two layers: the first decoding yields HTML, in which &amp;raquo; has become &raquo; and
    // needs a second decoding to give the » sign. Block ends and br become line breaks, runs of
    // spaces shrink to one, and the image and the script, with its content, leave nothing behind.
    const QString description = QStringLiteral(
        "&lt;div class=\"lead\"&gt;&lt;img src=\"a.jpg\"/&gt;Prvi   odstavek &amp;raquo;&lt;/div&gt;"
        "&lt;p&gt;Drugi&lt;br/&gt;vrstica&amp;nbsp;&amp;hellip;&lt;/p&gt;&lt;script&gt;sled()&lt;/script&gt;");
    const QString link = QStringLiteral("http://n.si/clanek?id=7&amp;del=2");
    for (CardStacking stacking : {CardStacking::Main, CardStacking::DualMon}) {
        NewsStore news;
        test::storeItem(news, title, QStringLiteral("Torek, 14 Okt 2008"), link, description);
        news.Pictures.add(title, solid(Qt::red));
        NewsCard card(stacking);
        news.CurrentIndex = 1;
        FillCard(card, news);
        EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").text(), QString::fromUtf8("Šport & kultura – pregled"));
        EXPECT_EQ(test::Child<DesignLabel>(card, "Label4").text(), QStringLiteral("Torek, 14 Okt 2008"));
        EXPECT_EQ(test::Child<DesignLabel>(card, "Label2").text(),
                  QString::fromUtf8("Prvi odstavek »\nDrugi\nvrstica …"));
        EXPECT_EQ(test::Child<ImageBox>(card, "Image1").picture().pixelColor(0, 0), QColor(Qt::red));
        EXPECT_EQ(card.link(), link);
    }
}

TEST(FillCard, ItemWithoutPictureLeavesTheClearedFrameEmpty)
{
    NewsStore news;
    storeThree(news);
    NewsCard card(CardStacking::Main);
    // Item 3 has no picture filed. The failed lookup must not keep the text and the link from
    // being filled in.
    news.CurrentIndex = 3;
    FillCard(card, news);
    EXPECT_TRUE(test::Child<ImageBox>(card, "Image1").picture().isNull());
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").text(), QStringLiteral("Naslov 3"));
    EXPECT_EQ(card.link(), QStringLiteral("http://n.si/3"));
}

TEST(FillCard, MissingRecordShowsTheOneLoadedBefore)
{
    NewsStore news;
    storeThree(news);
    NewsCard first(CardStacking::Main), second(CardStacking::DualMon);
    news.CurrentIndex = 2;
    FillCard(first, news);
    // Only three items are stored, so 7 loads nothing and Record still holds item 2 from the first
    // fill. The second card is a fresh one, which shows that the old text comes from the store and
    // not from the card.
    news.CurrentIndex = 7;
    FillCard(second, news);
    EXPECT_EQ(test::Child<DesignLabel>(second, "Label1").text(), QStringLiteral("Naslov 2"));
    EXPECT_EQ(second.link(), QStringLiteral("http://n.si/2"));
    EXPECT_EQ(test::Child<ImageBox>(second, "Image1").picture().pixelColor(0, 0), QColor(Qt::green));
}

TEST(FillCard, NeverFilledRecordShowsNoTextInsteadOfNulBoxes)
{
    NewsStore news;  // no item stored: the record keeps its NUL start value
    NewsCard card(CardStacking::Main);
    news.CurrentIndex = 1;
    FillCard(card, news);
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label1").text(), QString());
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label4").text(), QString());
    EXPECT_EQ(test::Child<DesignLabel>(card, "Label2").text(), QString());
}

// Paging: the index after the wrap tests, and the item then on the card.
struct WrapCase {
    const char* name;
    int feedItems;   // items in FeedText (T = feedItems + 1, or 0 for an empty text)
    int stored;      // records in Items (0 with an empty feed: the offline item)
    float start;
    float index;     // CurrentIndex afterwards
    const char* shown;
};

TEST(PrikaziNovico, WrapsTheIndexAndShowsTheItem)
{
    // With T = 4 the valid indexes are 1 to T - 1 = 3: a start of 4 wraps to 1 and a start of 0 to
    // 3. In the last case 3 is in range and stays, but only two records are stored, so the title
    // loaded before remains.
    const WrapCase cases[] = {
        {"right on the last", 3, 3, 4, 1, "Naslov 1"},
        {"left on the first", 3, 3, 0, 3, "Naslov 3"},
        {"inside the range", 3, 3, 2, 2, "Naslov 2"},
        {"empty feed, offline item, from 0", 0, 0, 0, 1, "Ni povezave z internetom"},
        {"empty feed, offline item, from 5", 0, 0, 5, 1, "Ni povezave z internetom"},
        {"fewer stored than T - 1", 3, 2, 3, 3, "Prej"},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlatform tp;
        SaverState state;
        NewsStore& news = state.news;
        MainFrm form(state, tp.platform);
        if (c.feedItems == 0) {
            storeItem(news, "Ni povezave z internetom", "15-12-2026", "", "");
        } else {
            // Three items give "<rss><item>x<item>x<item>x". The records are stored separately
            // below, which lets a case have fewer of them than the text has items.
            news.FeedText = "<rss>" + QStringLiteral("<item>x").repeated(c.feedItems);
            for (int i = 1; i <= c.stored; ++i)
                storeItem(news, "Naslov " + QString::number(i), "", "l" + QString::number(i), "");
        }
        // Must follow the storing, which writes to the same Record. A successful load replaces
        // this title, so seeing it on the card means that nothing was loaded.
        news.Record.setTitle(QStringLiteral("Prej"));  // what was loaded last
        // State that paging must treat in different ways: the position has to survive, while the
        // old picture and the visible footer have to go. No pictures are filed here, so the frame
        // must end up empty.
        test::Child<NewsCard>(form, "Picture1").move(40, 50);
        test::Child<ImageBox>(form, "Image1").setPicture(solid(Qt::blue));
        test::Child<TagLabel>(form, "Label3").show();
        news.CurrentIndex = c.start;

        form.showCurrentItem();

        EXPECT_EQ(news.CurrentIndex, c.index);
        EXPECT_EQ(test::Child<DesignLabel>(form, "Label1").text(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(test::Child<NewsCard>(form, "Picture1").isHidden());
        EXPECT_EQ(test::Child<NewsCard>(form, "Picture1").pos(), QPoint(40, 50));
        EXPECT_TRUE(test::Child<ImageBox>(form, "Image1").picture().isNull());
        EXPECT_TRUE(test::Child<TagLabel>(form, "Label3").isHidden());
        // Paging counts as a change, so the interval to the next timed one starts again from here.
        EXPECT_EQ(state.LastChange, tp.clock.now());
    }
}

TEST(PrikaziNovico, PagingShowsThePictureAndLinkOfTheNewItem)
{
    TestPlatform tp;
    SaverState state;
    MainFrm form(state, tp.platform);
    // Three item marks make T = 4, so index 2 is in range and is not wrapped.
    state.news.FeedText = QStringLiteral("<item>a<item>b<item>c");
    storeThree(state.news);
    state.news.CurrentIndex = 2;
    form.showCurrentItem();
    EXPECT_EQ(test::Child<ImageBox>(form, "Image1").picture().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(form.cardLink(), QStringLiteral("http://n.si/2"));
}

// The date is read when the card shows it, on the user's clock of that
// moment, not when the feed was read; the record keeps it as written.
TEST(FillCard, ShowsTheDateInTheLocalTimeOfTheMomentItIsShown)
{
    NewsStore news;
    // 08:00 at -0600 is 14:00 UTC, hence 15:00 at +0100 and 09:00 at -0500. At +1300 it is 03:00
    // of the next day, so the weekday and the date have to change as well.
    storeItem(news, "Naslov", " Ponedeljek, 04 Jan 2027 08:00:00 -0600 ", "http://n.si/1", "Opis");
    storeItem(news, "Brez časa", "04-01-2027", "http://n.si/2", "Opis");
    NewsCard card(CardStacking::Main);
    const auto& date = test::Child<DesignLabel>(card, "Label4");
    const struct { const char* zone; const char* shown; } zones[] = {
        {"Europe/Ljubljana", "Ponedeljek, 04 Jan 2027 15:00:00 +0100"},
        {"America/New_York", "Ponedeljek, 04 Jan 2027 09:00:00 -0500"},
        {"Pacific/Auckland", "Torek, 05 Jan 2027 03:00:00 +1300"},
    };
    for (const auto& z : zones) {
        // Held for the whole pass, so that both fills run in this zone. The store and the card are
        // shared by all passes, so the new text can only come from converting at display time.
        const test::PinnedZone zone(z.zone);
        news.CurrentIndex = 1;
        FillCard(card, news);
        EXPECT_EQ(date.text(), QString::fromUtf8(z.shown)) << z.zone;
        // Checked before the second item is loaded, because that load overwrites Record.
        EXPECT_EQ(TrimSpaces(news.Record.PubDate()), "Ponedeljek, 04 Jan 2027 08:00:00 -0600") << z.zone;
        news.CurrentIndex = 2;
        FillCard(card, news);
        EXPECT_EQ(date.text(), "04-01-2027") << "what cannot be read, as written";
    }
}

// A feed's host may be far longer than the portal's: the prompt stays on the
// card, beside the picture frame, its key hint whole; the portal's stays
// where the design puts it.
TEST(FooterPrompt, StaysInsideTheCardBesideThePictureWhateverTheHost)
{
    for (CardStacking stacking : {CardStacking::Main, CardStacking::DualMon}) {
        NewsCard card(stacking);
        const auto& footer = test::Child<TagLabel>(card, "Label3");
        // A copy taken before any prompt is shown. The label is held by reference and may move or
        // be resized later, so its original place has to be kept here.
        const QRect design = footer.geometry();
        const int pictureRight = test::Child<ImageBox>(card, "Image1").geometry().right();
        card.showFooterPrompt(Scheduler::promptText({}), Qt::black);
        EXPECT_EQ(footer.pos(), design.topLeft()) << "the portal's prompt where the design puts it";
        // QRect::right() is the last column inside the rectangle, so the limit is the width less
        // one.
        EXPECT_LE(footer.geometry().right(), card.width() - 1);
        // The hosts run from 19 characters to 243, from names of ordinary length to one that
        // cannot fit whole.
        for (const QString& host : {QStringLiteral("noticias.uol.com.br"), QStringLiteral("www.theguardian.com"),
                                    QStringLiteral("novice.").repeated(5) + "primer.si",
                                    QStringLiteral("a").repeated(240) + ".si"}) {
            const QString prompt = Scheduler::promptText({QStringLiteral("t"), {}, {}, host});
            card.showFooterPrompt(prompt, Qt::black);
            const QString shown = footer.text();
            // With the start and the end both fixed, shortening can take characters only from the
            // host in between.
            EXPECT_TRUE(shown.startsWith(QStringLiteral("več na "))) << qPrintable(shown);
            EXPECT_TRUE(shown.endsWith(QStringLiteral("   [pritisni presledek]"))) << qPrintable(shown);
            // A long prompt may grow to the left of its design position but not past the design's
            // right edge, and it has to stop short of the picture.
            EXPECT_LE(footer.geometry().right(), design.right()) << qPrintable(host);
            EXPECT_GT(footer.x(), pictureRight) << qPrintable(host);
            EXPECT_EQ(footer.geometry().top(), design.top());
            // A shortened prompt carries its full text as the accessible name; one that fits must
            // have an empty name.
            EXPECT_EQ(shown == prompt ? QString() : prompt, footer.accessibleName()) << "a reader gets it whole";
        }
    }
}

}  // namespace
}  // namespace vs
