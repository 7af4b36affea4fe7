/*
 * Checks a news record of fixed-width text fields: title, date, link and image address take 300
 * UTF-16 units each and the description 3000. Setters cut or pad a text to its field, PackRecord
 * joins the fields in that order into one text of 4200, and UnpackRecord writes such a text back
 * over the fields from the front. A new record holds NUL, which TrimSpaces leaves alone, so a
 * field never set differs from one set to blanks.
 */
#include "feed/read/news_record.h"

#include <gtest/gtest.h>

namespace vs {
namespace {

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

TEST(NewsRecord, StartsAllNul)
{
    const NewsRecord r;
    EXPECT_EQ(r.Title(), QString(300, QChar(0)));
    EXPECT_EQ(r.Description(), QString(3000, QChar(0)));
    EXPECT_EQ(TrimSpaces(r.Title()).size(), 300) << "trimming keeps NUL";
}

TEST(NewsRecord, AssignCutsAndPads)
{
    NewsRecord r;
    const QString long350 = QString(340, 'a') + "0123456789";
    r.setTitle(long350);
    EXPECT_EQ(r.Title(), long350.left(300));
    r.setTitle("  Naslov ");
    EXPECT_EQ(r.Title().size(), 300);
    // The input's 8 units up to the last letter plus 292 spaces make 300. Leading spaces are
    // stored as given; only TrimSpaces takes them off.
    EXPECT_EQ(r.Title(), "  Naslov" + spaces(292));
    EXPECT_EQ(TrimSpaces(r.Title()), "Naslov");
    r.setDescription(QString(3500, 'd'));
    EXPECT_EQ(r.Description(), QString(3000, 'd'));
}

TEST(TrimSpaces, OnlyU0020)
{
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("\t a \n"), "\t a \n");
    EXPECT_EQ(TrimSpaces(" \na"), "\na");
    EXPECT_EQ(TrimSpaces("    "), "");
    EXPECT_EQ(TrimSpaces(QString(QChar(0)) + " "), QString(QChar(0)));
}

TEST(PackRecord, LayoutOfOfflineStyleRecord)
{
    NewsRecord r;
    r.setTitle("Ni povezave z internetom");
    r.setPubDate("15-12-2026");
    r.setItemLink("http://x/");
    r.setImageUrl("");
    r.setDescription("Opis");
    const QString packed = PackRecord(r);
    ASSERT_EQ(packed.size(), 4200);
    EXPECT_TRUE(packed.startsWith("Ni povezave z internetom"));
    // The title has 24 characters, so 24 + 276 = 300 puts the date exactly at offset 300.
    EXPECT_EQ(packed.mid(24, 276), spaces(276));
    EXPECT_EQ(packed.mid(300, 10), "15-12-2026");
    EXPECT_EQ(packed.mid(600, 9), "http://x/");
    // Setting an empty text still fills the field with spaces, replacing the NULs it started with.
    EXPECT_EQ(packed.mid(900, 300), spaces(300));
    EXPECT_EQ(packed.mid(1200), "Opis" + spaces(2996));
}

TEST(PackRecord, CharacterOutsideCodePageKeptInRecordAndText)
{
    NewsRecord r;
    r.setTitle(QString::fromUtf8("Čas à la 中"));
    const QString packed = PackRecord(r);
    EXPECT_EQ(TrimSpaces(packed.left(300)), QString::fromUtf8("Čas à la 中"));
    EXPECT_EQ(TrimSpaces(r.Title()), QString::fromUtf8("Čas à la 中"));
    EXPECT_EQ(r.PubDate(), QString(300, QChar(0))) << "NUL survives packing";
}

// A character outside the BMP takes two of a field's places; a cut at the
// width drops it whole, never half of it.
TEST(NewsRecord, CutNeverSplitsASurrogatePair)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    // The emoji needs two places: after 298 letters it takes 298 and 299 and just fits, after 299
    // only its first half would, so a space stands there instead.
    const struct {
        int before;       // characters in front of the emoji
        bool emojiKept;
    } cases[] = {{298, true}, {299, false}};
    for (const auto& c : cases) {
        NewsRecord r;
        r.setTitle(QString(c.before, 'a') + emoji + "b");
        const QString expected = QString(c.before, 'a') + (c.emojiKept ? emoji : QString());
        EXPECT_EQ(r.Title().size(), 300) << c.before;
        EXPECT_EQ(TrimSpaces(r.Title()), expected) << c.before;
        EXPECT_FALSE(r.Title().at(299).isHighSurrogate()) << c.before;
    }
    NewsRecord r;
    r.setDescription(QString(2999, 'd') + emoji);
    EXPECT_EQ(r.Description(), QString(2999, 'd') + ' ');
}

TEST(UnpackRecord, PartialAndEmptyTexts)
{
    NewsRecord r;
    r.setTitle("0123456789abcdef");
    r.setPubDate("datum");
    NewsRecord before = r;
    UnpackRecord(r, "");
    EXPECT_EQ(r.Title(), before.Title());

    // Ten characters overwrite only the title's first ten places; its old tail and the later
    // fields stay.
    UnpackRecord(r, "ABCDEFGHIJ");
    EXPECT_EQ(TrimSpaces(r.Title()), "ABCDEFGHIJabcdef");
    EXPECT_EQ(r.PubDate(), before.PubDate());

    NewsRecord source;
    source.setTitle("T");
    source.setDescription(QString::fromUtf8("Opis šž"));
    const QString packed = PackRecord(source);
    UnpackRecord(r, packed + "overflow");
    EXPECT_EQ(PackRecord(r), packed);
    EXPECT_EQ(TrimSpaces(r.Description()), QString::fromUtf8("Opis šž"));

    // A longer text is cut at 4200, never through a pair: the record keeps its own last place.
    UnpackRecord(r, QString(4199, 'x') + QString::fromUtf8("\U0001F600"));
    // The description starts at 1200, so 4199 units fill 2999 of its places. The space in the last
    // one is padding left by the unpacking before.
    EXPECT_EQ(r.Description(), QString(2999, 'x') + ' ');
}

}  // namespace
}  // namespace vs
