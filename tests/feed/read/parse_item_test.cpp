#include "feed/read/news_record.h"
#include "feed/read/parse_item.h"
#include "feed/read/text_scan.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vs {
namespace {

const QString kItemsDir = QStringLiteral(VS_TESTDATA_DIR "/feed/read/items");

QString readUtf8(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Trimmed fields between # markers so stray spaces show; line breaks escaped.
QString dumpField(const char* name, const QString& value)
{
    QString v = TrimSpaces(value);
    v.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r").replace('\t', "\\t");
    return QString("%1 #%2#\n").arg(name, v);
}

// Every item of the feed, parsed one after another into the same record as
// the refresh cycle does, so a field left over from the previous item shows.
QString dumpFeed(const QString& feed)
{
    const Segments segments(feed, "<item>");
    NewsRecord record;
    QString out;
    for (int n = 2; n <= segments.count(); ++n) {
        ParseItem(segments.at(n), record);
        out += QString("item %1\n").arg(n - 1);
        out += dumpField("Title", record.Title());
        out += dumpField("PubDate", record.PubDate());
        out += dumpField("ItemLink", record.ItemLink());
        out += dumpField("ImageUrl", record.ImageUrl());
        out += dumpField("Description", record.Description());
    }
    return out;
}

// std::string, not QString, so that test names and failures print as text.
std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    for (const QString& file : QDir(kItemsDir).entryList({"*.xml"}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(4).toStdString());
    return names;
}

class ParseItemGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ParseItemGolden, MatchesExpectedDump)
{
    const QString base = kItemsDir + "/" + QString::fromStdString(GetParam());
    const QString expected = readUtf8(base + ".expected");
    ASSERT_FALSE(expected.isEmpty()) << "missing " << base.toStdString() << ".expected";
    EXPECT_EQ(dumpFeed(readUtf8(base + ".xml")).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ParseItemGolden, ::testing::ValuesIn(fixtureNames()),
                         [](const auto& info) { return info.param; });

TEST(ParseItem, FieldsKeepTheirWidths)
{
    NewsRecord record;
    ParseItem("item><title>x</title>", record);
    EXPECT_EQ(record.Title().size(), 300);
    EXPECT_EQ(record.Description(), QString(3000, QLatin1Char(' '))) << "NUL start replaced";
    EXPECT_EQ(record.PubDate(), QString(300, QLatin1Char(' ')));
}

// Feeds published by others, read in place; skipped where they are absent.
class RealFeeds : public ::testing::Test {
protected:
    // The shared feeds are found by the start of their name, as published.
    QString load(const char* prefix)
    {
        const QDir dir(QStringLiteral(VS_SHARED_TESTDATA_DIR "/feeds"));
        const QStringList found = dir.entryList({QString(prefix) + "*.xml"}, QDir::Files);
        return found.size() == 1 ? readUtf8(dir.filePath(found.first())) : QString();
    }
};

TEST_F(RealFeeds, EscapedHtmlSample)
{
    const QString feed = load("en-rss2-");
    if (feed.isEmpty())
        GTEST_SKIP() << "shared feeds absent: looked in " VS_SHARED_TESTDATA_DIR "/feeds";
    const Segments segments(feed, "<item>");
    ASSERT_EQ(segments.count(), 5);
    NewsRecord r;
    ParseItem(segments.at(2), r);
    EXPECT_EQ(TrimSpaces(r.Title()), "Star City");
    EXPECT_EQ(TrimSpaces(r.PubDate()), "Torek, 03 Jun 2003 09:39:21 GMT");
    EXPECT_EQ(TrimSpaces(r.ItemLink()), "http://liftoff.msfc.nasa.gov/news/2003/news-starcity.asp");
    // Escaped HTML without CDATA is taken as written.
    EXPECT_EQ(TrimSpaces(r.Description()),
              "How do Americans get ready to work with Russians aboard the International Space Station? They take "
              "a crash course in culture, language and protocol at Russia's &lt;a "
              "href=\"http://howe.iki.rssi.ru/GCTC/gctc_e.htm\"&gt;Star City&lt;/a&gt;.");
    // The second item has neither title nor link: nothing of the first survives.
    ParseItem(segments.at(3), r);
    EXPECT_EQ(TrimSpaces(r.Title()), "");
    EXPECT_EQ(TrimSpaces(r.ItemLink()), "");
    EXPECT_EQ(TrimSpaces(r.PubDate()), "Petek, 30 May 2003 11:06:42 GMT");
    ParseItem(segments.at(5), r);
    EXPECT_EQ(TrimSpaces(r.Title()), "Astronauts' Dirty Laundry");
}

TEST_F(RealFeeds, PodcastWithTypeBeforeUrl)
{
    const QString feed = load("nb-norwegian-");
    if (feed.isEmpty())
        GTEST_SKIP() << "shared feeds absent: looked in " VS_SHARED_TESTDATA_DIR "/feeds";
    const Segments segments(feed, "<item>");
    ASSERT_EQ(segments.count(), 2);
    NewsRecord record;
    ParseItem(segments.at(2), record);
    // The enclosure is audio, so the picture is the item's itunes:image.
    EXPECT_EQ(TrimSpaces(record.ImageUrl()), "https://gfx.nrk.no/sMxLsuFaNFBBmKJXuT2L6g6EwwmgKMvBujBOVc4N01pw.png");
    EXPECT_EQ(TrimSpaces(record.PubDate()), "Sobota, 31 Dec 2022 08:00:00 GMT");
    EXPECT_EQ(TrimSpaces(record.Title()), QString::fromUtf8("Høydepunkter fra 2022 - nr.11"));
    // ø is not in Windows-1250, and the packed item and the record both keep it.
    const QString packed = PackRecord(record);
    EXPECT_EQ(TrimSpaces(record.Title()), QString::fromUtf8("Høydepunkter fra 2022 - nr.11"));
    EXPECT_EQ(TrimSpaces(packed.left(300)), QString::fromUtf8("Høydepunkter fra 2022 - nr.11"));
}

}  // namespace
}  // namespace vs
