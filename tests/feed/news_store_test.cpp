/*
 * Exercises the store of news items and the pictures kept beside them. A story is set in the one
 * shared Record, StoreRecord appends it to Items, and LoadRecord brings a position counted from 1
 * back into that same Record, so a load is judged by what Record holds afterwards. Pictures are
 * tied to a story only by its trimmed title.
 */
#include "feed/news_store.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace vs {
namespace {

TEST(NewsStore, StoreAndLoadByWholePositionOnly)
{
    NewsStore s;
    for (const char* t : {"prvi", "drugi"}) {
        s.Record.setTitle(t);
        s.StoreRecord();
    }
    ASSERT_EQ(s.Items.size(), 2);
    s.LoadRecord(1);
    EXPECT_EQ(TrimSpaces(s.Record.Title()), "prvi");
    // A refused position leaves Record untouched: 3 is past the two items, and 1.5 rounded up to 2
    // would show "drugi".
    for (double p : {0.0, -1.0, 3.0, 1.5}) {
        s.LoadRecord(p);
        EXPECT_EQ(TrimSpaces(s.Record.Title()), "prvi") << p;
    }
    s.LoadRecord(2);
    EXPECT_EQ(TrimSpaces(s.Record.Title()), "drugi");
    s.EmptyItems();
    EXPECT_TRUE(s.Items.isEmpty());
    // With no items left, position 1 is refused too, so Record keeps the second title.
    s.LoadRecord(1);
    EXPECT_EQ(TrimSpaces(s.Record.Title()), "drugi");
}

// Letters of any script survive the store, and the picture filed under the
// title taken after storing is found under the title of the loaded record.
TEST(NewsStore, AnyScriptSurvivesStoreAndLoadAndKeepsThePictureKey)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    const QString titles[] = {
        QString::fromUtf8("Новости дня: Москва"),
        QString::fromUtf8("Ειδήσεις από την Αθήνα"),
        QString::fromUtf8("Dober dan ") + emoji,
        QString(298, 'x') + emoji,  // the pair ends exactly at the field's width
    };
    NewsStore s;
    QImage picture(2, 2, QImage::Format_RGB32);
    for (const QString& title : titles) {
        s.Record.setTitle(title);
        s.Record.setDescription(title + QString::fromUtf8(" — opis"));
        s.StoreRecord();
        // The refresh cycle files the picture under the record's title after storing.
        picture.fill(QColor::fromHsv(s.Items.size() * 60, 255, 255));
        ASSERT_TRUE(s.Pictures.add(TrimSpaces(s.Record.Title()), picture));
    }
    for (int i = 1; i <= 4; ++i) {
        const QString& title = titles[i - 1];
        // Overwrites what the last load left, so a load that does nothing cannot pass.
        s.Record.setTitle(QStringLiteral("prejšnji"));
        s.LoadRecord(i);
        EXPECT_EQ(TrimSpaces(s.Record.Title()), title);
        EXPECT_EQ(TrimSpaces(s.Record.Description()), title + QString::fromUtf8(" — opis"));
        // Upper case turns the Greek final ς into Σ, whose lower case is σ, so keys that were
        // merely lower-cased would miss this title.
        const QImage found = s.Pictures.get(TrimSpaces(s.Record.Title()).toUpper());
        ASSERT_FALSE(found.isNull()) << i;
        // Items.size() was already 1 to 4 when the pictures were filled, giving hues 60 to 240.
        EXPECT_EQ(found.pixel(0, 0), QColor::fromHsv(i * 60, 255, 255).rgb()) << i;
    }
}

TEST(PictureStore, KeysIgnoreCaseAndFirstPictureStays)
{
    PictureStore p;
    // Different sizes as well as colours, so the blue picture can't pass for the red one.
    QImage red(2, 2, QImage::Format_RGB32), blue(3, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    EXPECT_TRUE(p.add(QString::fromUtf8("Čas za Novice"), red));
    EXPECT_FALSE(p.add(QString::fromUtf8("čas ZA novice"), blue));
    EXPECT_EQ(p.count(), 1);
    EXPECT_EQ(p.get(QString::fromUtf8("ČAS ZA NOVICE")), red);
    EXPECT_TRUE(p.get("drugo").isNull());
    EXPECT_FALSE(p.contains("drugo"));
    p.clear();
    EXPECT_EQ(p.count(), 0);
}

}  // namespace
}  // namespace vs
