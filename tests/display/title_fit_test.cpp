#include "artwork/design_fonts.h"
#include "controls.h"
#include "display/fill_card.h"
#include "display/news_card.h"
#include "display/title_fit.h"
#include "display_fixture.h"

#include <QAccessible>
#include <QRegularExpression>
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

// The description's label: 306 x 77 of its bold font, wrapped at words.
const QSize kDescriptionBox{306, 77};

bool fitsTheBox(const QString& text, const QFontMetrics& metrics)
{
    const QRect drawn = metrics.boundingRect(QRect(QPoint(0, 0), QSize(kDescriptionBox.width(), 1 << 20)),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return drawn.height() <= kDescriptionBox.height() && drawn.width() <= kDescriptionBox.width();
}

// Regression: descriptions ended mid-word (and mid-line) where the label
// cut them off below, with no "…", while titles already ended at a word.
TEST(DescriptionFit, EndsAtTheLastWholeWordWhoseLinesFit)
{
    const QFontMetrics metrics(DesignedFont(DesignFont::Description));
    QString words;
    for (int i = 0; words.size() < 2990; ++i)
        words += QStringLiteral("beseda%1, ").arg(i);
    const struct { const char* name; QString text; } cases[] = {
        {"a whole record's description", words.trimmed()},
        {"paragraphs", QStringLiteral("Prvi odstavek.\nDrugi odstavek je daljši od prvega.\n").repeated(8)},
        {"an address too wide for a line",
         QStringLiteral("Kratek uvod in naslov http://www.primer.si/") + QString(QStringLiteral("a")).repeated(80)
             + QStringLiteral(" ter konec besedila")},
    };
    for (const auto& c : cases) {
        const QString shown = DescriptionThatFits(c.text, metrics, kDescriptionBox);
        ASSERT_TRUE(shown.endsWith(kEllipsis)) << c.name << ": " << qPrintable(shown);
        EXPECT_TRUE(fitsTheBox(shown, metrics)) << c.name << ": " << qPrintable(shown);
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(c.text.startsWith(kept)) << c.name;
        EXPECT_TRUE(c.text.at(kept.size()).isSpace() || QStringView(u",;:").contains(c.text.at(kept.size())))
            << c.name << ": cut inside a word: " << qPrintable(shown);
        // Not a word less than fits: the next whole word would run out of the box.
        static const QRegularExpression nextWord(QStringLiteral("\\s+\\S+"));
        const QRegularExpressionMatch after = nextWord.match(c.text, kept.size());
        QString longer = c.text.left(after.capturedEnd());
        while (QStringView(u",;:").contains(longer.back()))
            longer.chop(1);
        EXPECT_FALSE(after.hasMatch() && fitsTheBox(longer + kEllipsis, metrics))
            << c.name << ": " << qPrintable(longer);
    }
    EXPECT_EQ(DescriptionThatFits(QStringLiteral("Kratek opis."), metrics, kDescriptionBox), "Kratek opis.");
    const QString oneWord = QString(QStringLiteral("x")).repeated(200);
    const QString cut = DescriptionThatFits(oneWord, metrics, kDescriptionBox);
    EXPECT_TRUE(cut.endsWith(kEllipsis) && cut.size() > 1 && fitsTheBox(cut, metrics)) << qPrintable(cut);
}

// On both cards the label shows the words that fit and a screen reader gets
// the whole description; a short one is shown and read as it is.
TEST(DescriptionFitOnCard, ALongDescriptionEndsAtAWordAndIsReadWhole)
{
    QString description;
    for (int i = 0; description.size() < 1500; ++i)
        description += QStringLiteral("opis%1 ").arg(i);
    description = description.trimmed();
    for (CardStacking stacking : {CardStacking::Main, CardStacking::DualMon}) {
        NewsStore news;
        test::storeItem(news, QStringLiteral("Naslov"), QString(), QString(), description);
        NewsCard card(stacking);
        news.CurrentIndex = 1;
        FillCard(card, news);
        const auto& label = test::Child<DesignLabel>(card, "Label2");
        ASSERT_TRUE(label.text().endsWith(kEllipsis)) << qPrintable(label.text());
        EXPECT_TRUE(description.startsWith(label.text().chopped(1)));
        EXPECT_LE(label.heightForWidth(label.width()), label.height()) << "the label shows every line it holds";
        EXPECT_EQ(label.accessibleName(), description);

        test::storeItem(news, QStringLiteral("Drugi"), QString(), QString(), QStringLiteral("Kratek opis."));
        news.CurrentIndex = 2;
        FillCard(card, news);
        EXPECT_EQ(label.text(), QStringLiteral("Kratek opis."));
        EXPECT_TRUE(label.accessibleName().isEmpty());
    }
}

}  // namespace
}  // namespace vs
