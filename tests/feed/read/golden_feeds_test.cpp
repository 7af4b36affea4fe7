// Feeds published by others, each in its publisher's bytes, read as the
// refresh reads a download: FeedTextOf on the bytes and the answer's content
// type, then ReadFeedItems with the feed's address as the base of relative
// addresses. What the cards of its first items show (the fields as
// presented, the picture address to fetch) is compared with a dump in
// golden/. Beside them, one small feed of our own per form a reader meets
// (forms/, in its stored bytes, every item dumped) with its dump beside it.
// A new feed in either folder is a new case; VS_UPDATE_GOLDEN=1 writes the
// dumps for checking by eye.
#include "pinned_zone.h"

#include "feed/read/feed_date.h"
#include "feed/read/encoding_labels.h"
#include "feed/read/feed_decode.h"
#include "feed/read/feed_items.h"
#include "feed/read/news_record.h"
#include "feed/read/present_text.h"
#include "feed/read/text_scan.h"
#include "feed/read/xml_text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QUrl>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vs {
namespace {

const QString kFeedsDir = QStringLiteral(VS_SHARED_TESTDATA_DIR "/feeds");
const QString kGoldenDir = QStringLiteral(VS_TESTDATA_DIR "/feed/read/golden");
const QString kFormsDir = QStringLiteral(VS_TESTDATA_DIR "/feed/read/forms");
constexpr int kItemsShown = 3;

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files are stored as UTF-8; one that declares another charset is sent
// as its publisher sent it, in that charset.
QByteArray publishersBytes(const QByteArray& stored)
{
    static const QRegularExpression declared(QStringLiteral("^<\\?xml[^>]*encoding=[\"']([^\"']+)[\"']"));
    const QByteArray label = declared.match(QString::fromLatin1(stored.left(200))).captured(1).toLatin1();
    const QByteArray encoding = EncodingForLabel(label);
    if (encoding.isEmpty() || encoding == "UTF-8")
        return stored;
    QStringEncoder encoder(encoding.constData());
    return encoder(QString::fromUtf8(stored));
}

QString field(const char* name, const QString& value)
{
    QString v = value;
    v.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r").replace('\t', "\\t");
    return QStringLiteral("%1 #%2#\n").arg(QString::fromLatin1(name), v);
}

// A dump is named after its feed's language and the title the feed gives
// itself ("en-liftoff-news"), which says what it shows.
QString dumpName(const QString& feed, const QByteArray& bytes)
{
    const QString title = PresentText(TextBetween(DecodeFeed(bytes), QStringLiteral("<title>"), QStringLiteral("</title>")));
    QString name = feed.section(u'-', 0, 0) + u'-';
    for (const QChar c : title.toLower()) {
        if (c.isLetterOrNumber())
            name += c;
        else if (!name.endsWith(u'-'))
            name += u'-';
    }
    return name.left(48).chopped(name.left(48).endsWith(u'-') ? 1 : 0);
}

// Where the shared feeds are not there, one case that says so: the suite is
// skipped out loud rather than left with no cases.
const std::string kNoSharedFeeds = "no_shared_feeds";

std::vector<std::string> feedNames()
{
    std::vector<std::string> names;
    for (const QString& file : QDir(kFeedsDir).entryList({"*.xml"}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(4).toStdString());
    if (names.empty())
        names.push_back(kNoSharedFeeds);
    return names;
}

// The forms' files with their extension: .xml or .json.
std::vector<std::string> formNames()
{
    std::vector<std::string> names;
    for (const QString& file : QDir(kFormsDir).entryList({"*.xml", "*.json"}, QDir::Files, QDir::Name))
        names.push_back(file.toStdString());
    return names;
}

std::string testName(const std::string& param)
{
    std::string name = param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

void compareWithDump(const QString& dump, const QString& expectedPath)
{
    if (qEnvironmentVariableIsSet("VS_UPDATE_GOLDEN")) {
        QFile out(expectedPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dump.toUtf8());
    }
    const QByteArray expected = readBytes(expectedPath);
    ASSERT_FALSE(expected.isEmpty()) << "missing " << expectedPath.toStdString();
    EXPECT_EQ(dump.toStdString(), expected.toStdString());
}

// Relative addresses in a feed resolve against it; the dumps show the host as {server}.
const QString kFeedHost = QStringLiteral("http://feeds.golden.test");
const QUrl kFeedAddress(kFeedHost + QStringLiteral("/feeds/feed.xml"));

// Reads the feed and dumps what the cards of its first `shown` items show.
QString readAndDump(const QByteArray& bytes, const QByteArray& contentType = "application/xml",
                    int shown = kItemsShown)
{
    // From an address that is not the portal's: a feed that declares no
    // encoding is read as other publishers' are.
    const QString text = FeedTextOf(bytes, contentType, nullptr, kFeedAddress);
    const int segments = SegmentCount(text, QStringLiteral("<item>"));
    std::vector<PreparedItem> items;
    // The default frame is the card's at a device pixel ratio of 1, as the
    // refresh reads on a plain display.
    ReadFeedItems(text, kFeedAddress, [&](int count) { EXPECT_EQ(count, segments) << "what the store counts"; },
                  [&](PreparedItem&& item) { items.push_back(std::move(item)); });

    QString out = QStringLiteral("items %1 of %2\n").arg(items.size()).arg(segments - 1);
    QStringList pictures, fetched;
    NewsRecord record;
    for (std::size_t i = 0; i < items.size(); ++i) {
        UnpackRecord(record, items[i].packed);
        const QString picture = PictureAddress(record.ImageUrl());
        if (!picture.isEmpty())
            pictures << picture;
        if (!items[i].pictureAddress.isEmpty())
            fetched << items[i].pictureAddress;
        if (int(i) >= shown)
            continue;
        out += QStringLiteral("item %1\n").arg(i + 1);
        out += field("Title", PresentText(record.Title()));
        out += field("PubDate", PresentText(record.PubDate()));
        out += field("Shown", CardDate(PresentText(record.PubDate())));
        out += field("Description", PresentText(record.Description()));
        out += field("Link", PresentLink(record.ItemLink()));
        out += field("Picture", picture);
    }
    out += QStringLiteral("pictures %1\n").arg(pictures.size());
    EXPECT_EQ(fetched, pictures) << "the refresh fetches each item's picture address";
    return out.replace(kFeedHost, QStringLiteral("{server}"));
}

class GoldenFeeds : public ::testing::TestWithParam<std::string> {
protected:
    test::PinnedZone zone_;  // the shown dates are Ljubljana's
};

TEST_P(GoldenFeeds, CardsShowWhatTheFeedSays)
{
    if (GetParam() == kNoSharedFeeds)
        GTEST_SKIP() << "the shared feeds are missing: no *.xml in " << kFeedsDir.toStdString();
    const QString name = QString::fromStdString(GetParam());
    const QByteArray stored = readBytes(kFeedsDir + "/" + name + ".xml");
    ASSERT_FALSE(stored.isEmpty());
    const QByteArray bytes = publishersBytes(stored);
    compareWithDump(readAndDump(bytes), kGoldenDir + "/" + dumpName(name, bytes) + ".expected");
}

INSTANTIATE_TEST_SUITE_P(SharedFeeds, GoldenFeeds, ::testing::ValuesIn(feedNames()),
                         [](const auto& info) { return testName(info.param); });

class GoldenForms : public ::testing::TestWithParam<std::string> {
protected:
    test::PinnedZone zone_;
};

// A JSON Feed comes as plain JSON: its version alone says what it is.
TEST_P(GoldenForms, CardsShowWhatTheFeedSays)
{
    const QString file = QString::fromStdString(GetParam());
    const QByteArray bytes = readBytes(kFormsDir + "/" + file);
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray type = file.endsWith(".json") ? "application/json" : "application/xml";
    compareWithDump(readAndDump(bytes, type, std::numeric_limits<int>::max()),
                    kFormsDir + "/" + file.left(file.lastIndexOf(u'.')) + ".expected");
}

INSTANTIATE_TEST_SUITE_P(Forms, GoldenForms, ::testing::ValuesIn(formNames()),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
}  // namespace vs
