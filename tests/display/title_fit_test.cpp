#include "artwork/design_fonts.h"
#include "controls.h"
#include "display/fill_card.h"
#include "display/news_card.h"
#include "display/title_fit.h"
#include "display_fixture.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace vs {
namespace {

const QString kEllipsis = QStringLiteral("…");

struct FitCase {
    const char* name;
    const char* title;
    const char* lineAsWideAs;  // the line's width: this text's advance
    const char* shown;         // what the card shows; null: cut inside the word
};

const FitCase kCases[] = {
    {"FitsExactly", "Kratek naslov", "Kratek naslov", "Kratek naslov"},
    {"EndsAtTheLastWholeWord", "Java Runtime Zing verdoppelt die maximale Speichergrenze",
     "Java Runtime Zing verdoppelt die max", "Java Runtime Zing verdoppelt die…"},
    {"NoCommaBeforeTheEllipsis", "Vlada je, kot je pričakovati, sprejela proračun", "Vlada je, ko", "Vlada je…"},
    {"AFirstWordTooWideIsCutInside", "Nadvse-predolgo-sestavljeno-besedilo brez presledkov", "Nadvse-pre", nullptr},
};

class TitleFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(TitleFit, EndsAtTheLastWholeWordThatFits)
{
    const FitCase& c = GetParam();
    const QFontMetrics metrics(DesignedFont(DesignFont::Title));
    const int width = metrics.horizontalAdvance(QString::fromUtf8(c.lineAsWideAs));
    const QString title = QString::fromUtf8(c.title);
    const QString shown = TitleThatFits(title, metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << qPrintable(shown);
    if (c.shown) {
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    } else {
        ASSERT_TRUE(shown.endsWith(kEllipsis)) << qPrintable(shown);
        EXPECT_GT(shown.size(), 1);
        EXPECT_TRUE(title.startsWith(shown.chopped(1))) << qPrintable(shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleFit, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Real feeds' titles run to the record's 300 characters: on both cards the
// title ends inside the card at a word, and a screen reader still gets it whole.
TEST(TitleFitOnCard, ALongTitleEndsInsideTheCardAndIsReadWhole)
{
    QString title;
    for (int i = 0; title.size() < 290; ++i)
        title += QStringLiteral("beseda%1 ").arg(i);
    title = title.trimmed();
    for (CardStacking stacking : {CardStacking::Main, CardStacking::DualMon}) {
        NewsStore news;
        test::storeItem(news, title, QStringLiteral("datum"), QStringLiteral("http://n.si/1"), QStringLiteral("opis"));
        NewsCard card(stacking);
        news.CurrentIndex = 1;
        FillCard(card, news);
        const auto& label = test::Child<DesignLabel>(card, "Label1");
        ASSERT_TRUE(label.text().endsWith(kEllipsis)) << qPrintable(label.text());
        EXPECT_TRUE(title.startsWith(label.text().chopped(1)));
        EXPECT_LE(label.geometry().right(), card.width() - label.x());
        EXPECT_EQ(label.accessibleName(), title);

        // The next item's short title shows as it is, and is read as shown.
        test::storeItem(news, QStringLiteral("Kratko"), QString(), QString(), QString());
        news.CurrentIndex = 2;
        FillCard(card, news);
        EXPECT_EQ(label.text(), QStringLiteral("Kratko"));
        EXPECT_TRUE(label.accessibleName().isEmpty());
    }
}

}  // namespace
}  // namespace vs
