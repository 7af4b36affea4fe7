// Feeds published by others, each served on 127.0.0.1 in its publisher's
// bytes and taken in by the real refresh cycle; what the cards of its first
// items show (the fields as presented, the picture address fetched) is
// compared with a dump in golden/. Beside them, one small feed of our own
// per form a reader meets (forms/, served in its stored bytes, every item
// dumped) with its dump beside it. A new feed in either folder is a new
// case; VS_UPDATE_GOLDEN=1 writes the dumps for checking by eye.
#include "event_wait.h"
#include "pinned_zone.h"
#include "slideshow_fixture.h"
#include "test_http_server.h"
#include "test_platform.h"

#include "feed/fetch/download.h"
#include "feed/read/feed_date.h"
#include "feed/read/feed_decode.h"
#include "feed/read/item_xml.h"
#include "feed/read/news_record.h"
#include "feed/read/present_text.h"
#include "feed/refresh_feed.h"
#include "feed/saver_state.h"
#include "feed/read/text_scan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <mutex>

namespace vs {
namespace {

const QString kFeedsDir = QStringLiteral(VS_SHARED_TESTDATA_DIR "/feeds");
const QString kGoldenDir = QStringLiteral(VS_TESTDATA_DIR "/feed/golden");
const QString kFormsDir = QStringLiteral(VS_TESTDATA_DIR "/feed/forms");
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

// Fails every picture without the network, remembering what was asked for.
class RecordingFetcher final : public Fetcher {
public:
    bool downloadToFile(const QString& address, const QString&) override
    {
        const std::lock_guard lock(mutex);
        asked << address;
        return false;
    }
    static inline std::mutex mutex;
    static inline QStringList asked;
};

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

std::vector<std::string> feedNames()
{
    std::vector<std::string> names;
    for (const QString& file : QDir(kFeedsDir).entryList({"*.xml"}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(4).toStdString());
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

class GoldenFeeds : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        ASSERT_TRUE(server_.start());
        state_.TempDir = temp_.path() + '/';
        state_.settings.FeedUrl = server_.url("/feeds/feed.xml");
        const std::lock_guard lock(RecordingFetcher::mutex);
        RecordingFetcher::asked.clear();
    }

    // Takes the feed in and dumps what the cards of its first `shown` items show.
    QString takeInAndDump(const QByteArray& bytes, const QByteArray& contentType = "application/xml",
                          int shown = kItemsShown)
    {
        server_.setRoute("/feeds/feed.xml", test::Route::ok(bytes, contentType));
        RefreshFeed cycle(state_, view_, clock_, random_, fetcher_);
        cycle.setWorkers({[] { return std::make_unique<RecordingFetcher>(); }, 1});
        cycle.start();
        EXPECT_TRUE(test::RunEventsUntil([&] { return !cycle.isRunning(); }));

        const NewsStore& news = state_.news;
        QString out = QStringLiteral("items %1 of %2\n")
                          .arg(news.Items.size())
                          .arg(SegmentCount(news.FeedText, QStringLiteral("<item>")) - 1);
        QStringList pictures;
        NewsRecord record;
        for (int i = 0; i < news.Items.size(); ++i) {
            UnpackRecord(record, news.Items[i]);
            const QString picture = PictureAddress(record.ImageUrl());
            if (!picture.isEmpty())
                pictures << picture;
            if (i >= shown)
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
        const std::lock_guard lock(RecordingFetcher::mutex);
        EXPECT_EQ(RecordingFetcher::asked, pictures) << "the cycle fetches each item's picture address";
        return out.replace(server_.url(QString()), QStringLiteral("{server}"));
    }

    test::PinnedZone zone_;  // the shown dates are Ljubljana's
    QTemporaryDir temp_;
    test::TestHttpServer server_;
    SaverState state_;
    test::RecordingView view_;
    FakeClock clock_;
    ScriptedRandom random_;
    CurlFetcher fetcher_;
};

TEST_P(GoldenFeeds, CardsShowWhatTheFeedSays)
{
    const QString name = QString::fromStdString(GetParam());
    const QByteArray stored = readBytes(kFeedsDir + "/" + name + ".xml");
    ASSERT_FALSE(stored.isEmpty());
    const QByteArray bytes = publishersBytes(stored);
    compareWithDump(takeInAndDump(bytes), kGoldenDir + "/" + dumpName(name, bytes) + ".expected");
}

INSTANTIATE_TEST_SUITE_P(SharedFeeds, GoldenFeeds, ::testing::ValuesIn(feedNames()),
                         [](const auto& info) { return testName(info.param); });

class GoldenForms : public GoldenFeeds {};

// A JSON Feed is served as plain JSON: its version alone says what it is.
TEST_P(GoldenForms, CardsShowWhatTheFeedSays)
{
    const QString file = QString::fromStdString(GetParam());
    const QByteArray bytes = readBytes(kFormsDir + "/" + file);
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray type = file.endsWith(".json") ? "application/json" : "application/xml";
    compareWithDump(takeInAndDump(bytes, type, std::numeric_limits<int>::max()),
                    kFormsDir + "/" + file.left(file.lastIndexOf(u'.')) + ".expected");
}

INSTANTIATE_TEST_SUITE_P(Forms, GoldenForms, ::testing::ValuesIn(formNames()),
                         [](const auto& info) { return testName(info.param); });

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenFeeds);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenForms);

}  // namespace
}  // namespace vs
