// A feed of one's own given by the address a user has: vitrasolset checks it
// and keeps the feed a site's page announces, and the saver shows that feed,
// also when "Link" holds the site's address itself.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "session_bus.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QThread>

namespace vs::e2e {
namespace {

using test::Route;

const QColor kTitleOrange(0xFF, 0x80, 0x00);
const QString kStatusName = QStringLiteral("Stanje lastnega vira");

class OwnFeedE2eTest : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        server_.setRoute("/", Route::ok("<!DOCTYPE html><html><head><title>Portal</title>"
                                        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/novice.xml\">"
                                        "</head><body><h1>Novice</h1></body></html>",
                                        "text/html; charset=utf-8"));
        server_.setRoute("/novice.xml", Route::ok(test::FeedBytes({{"Prva novica"}, {"Druga novica"}, {"Tretja"}},
                                                                  "Novice s strani"),
                                                  "application/rss+xml"));
        server_.setRoute("/prazna/", Route::ok("<html><head><title>Brez virov</title></head><body>x</body></html>",
                                               "text/html"));
        writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "99"}, {"Kanal", "0"}});
    }

    void TearDown() override
    {
        settings_.reset();
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            bus_.waitForFinished(3000);
        }
        E2eTest::TearDown();
    }

    QString iniPath() const { return home_.filePath("config/Zelmora.ini"); }
    QByteArray ini() const
    {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString link() const
    {
        for (const QByteArray& line : ini().split('\n'))
            if (line.startsWith("Link="))
                return QString::fromUtf8(line.mid(5));
        return {};
    }

    // A session bus of the test's own, so the dialog can be read as a screen reader reads it.
    bool startBus()
    {
        busAddress_ = test::StartSessionBus(bus_);
        return !busAddress_.isEmpty();
    }

    // vitrasolset on the display, its window found; typed text goes to its focus.
    quint64 startSettings()
    {
        settings_ = std::make_unique<SaverProcess>(
            VITRASOLSET_PATH, display_.name(), home_.path(),
            QList<QPair<QString, QString>>{{"DBUS_SESSION_BUS_ADDRESS", busAddress_},
                                           {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                                           {"NO_AT_BRIDGE", "0"}});
        EXPECT_TRUE(settings_->start({}));
        quint64 dialog = 0;
        EXPECT_TRUE(waitUntil([&] { return (dialog = viewableWindowTitled("Nastavitve Zelmora")) != 0; }, 15000));
        return dialog;
    }

    bool xdotool(const QStringList& arguments) const { return e2e::xdotool(display_.name(), arguments); }

    // Tab from the minutes box to the address box, then the address typed.
    void typeOwnAddress(quint64 dialog, const QString& address)
    {
        QThread::msleep(1000);  // keys sent before the program reads its events are lost
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(dialog)}));
        ASSERT_TRUE(xdotool({"key", "--delay", "100", "Tab", "Tab", "Tab"}));
        ASSERT_TRUE(xdotool({"type", "--delay", "30", address}));
    }

    // The screen reader's view with these arguments; the tree on failure. On
    // a loaded machine the accessibility bus may not answer a new client in
    // time (the view's dbind reports it): that is the bus, not the program,
    // and the view is asked again.
    ::testing::AssertionResult viewSays(const QStringList& arguments)
    {
        QString output;
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess view;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
            env.insert("DISPLAY", display_.name());
            // Long enough for a card that shows every other change to come twice.
            env.insert("ATSPI_VIEW_SECONDS", "60");
            view.setProcessEnvironment(env);
            view.setProcessChannelMode(QProcess::MergedChannels);
            view.start("/usr/bin/python3", QStringList{VS_ATSPI_VIEW} + arguments);
            if (!view.waitForFinished(60000))
                return ::testing::AssertionFailure() << "the screen reader's view did not end";
            if (view.exitCode() == 0)
                return ::testing::AssertionSuccess();
            output = QString::fromLocal8Bit(view.readAll());
            if (!output.contains("Couldn't connect to accessibility bus"))
                break;
        }
        return ::testing::AssertionFailure() << output.toStdString();
    }

    // What a screen reader reads in the status line, waited for.
    ::testing::AssertionResult statusReads(const QString& text)
    {
        return viewSays({"describes", QString::number(settings_->process.processId()), kStatusName, text});
    }

    // What a screen reader reads on the saver's one card: these texts, in order.
    ::testing::AssertionResult cardReads(const SaverProcess& saver, const QStringList& texts)
    {
        return viewSays(QStringList{"card", QString::number(saver.process.processId())} + texts);
    }
    // The card called each name, at one time or another, while it read the text given with it.
    ::testing::AssertionResult cardsNamed(const SaverProcess& saver, const QList<QPair<QString, QString>>& named)
    {
        QStringList arguments{"named-cards", QString::number(saver.process.processId())};
        for (const auto& [name, text] : named)
            arguments << name << text;
        return viewSays(arguments);
    }

    // The saver shows a card whose orange title holds still, and what it asked for.
    bool saverShowsACard()
    {
        SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
        EXPECT_TRUE(saver.start({"/s"}));
        int orange = 0, previous = -1;
        const bool shown = waitUntil([&] {
            previous = orange;
            orange = pixelsNear(grabScreen(display_.name(), home_.path()), kTitleOrange);
            return orange > 50 && orange == previous;
        }, 15000);
        EXPECT_TRUE(shown) << "orange " << orange << "; " << server_.requests().join(' ').toStdString();
        return shown;
    }

    test::TestHttpServer server_;
    QProcess bus_;
    QString busAddress_;
    std::unique_ptr<SaverProcess> settings_;
};

// Typed without a scheme, as a user types a site: https finds no server on
// 127.0.0.1, http finds the page, and the page names the feed.
TEST_F(OwnFeedE2eTest, SiteAddressSavesTheAnnouncedFeedShownWithItsTitleAndTheSaverShowsIt)
{
    ASSERT_TRUE(startBus());
    const quint64 dialog = startSettings();
    ASSERT_NE(dialog, 0u);
    typeOwnAddress(dialog, QStringLiteral("127.0.0.1:%1/").arg(server_.port()));
    EXPECT_TRUE(statusReads(QStringLiteral("Vir: «Novice s strani» – 3 novice")));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(settings_->process.waitForFinished(15000));
    EXPECT_TRUE(settings_->endedCleanly()) << settings_->process.readAll().toStdString();
    EXPECT_EQ(link(), server_.url("/novice.xml"));

    const int feedAsked = server_.requestCount("/novice.xml");
    ASSERT_TRUE(saverShowsACard());
    EXPECT_GT(server_.requestCount("/novice.xml"), feedAsked);
}

TEST_F(OwnFeedE2eTest, PageWithoutAFeedSaysWhyAndSavesNothing)
{
    const QByteArray before = ini();
    ASSERT_TRUE(startBus());
    const quint64 dialog = startSettings();
    ASSERT_NE(dialog, 0u);
    typeOwnAddress(dialog, server_.url("/prazna/"));
    EXPECT_TRUE(statusReads(QStringLiteral("Stran ne navaja nobenega vira novic.")));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_FALSE(settings_->process.waitForFinished(1000)) << "Potrdi kept an address without a feed";
    EXPECT_EQ(ini(), before);
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(settings_->process.waitForFinished(15000));
    EXPECT_TRUE(settings_->endedCleanly());
    EXPECT_EQ(ini(), before);
}

// Settings written by hand or by an older version: the site's address itself.
TEST_F(OwnFeedE2eTest, SaverGivenTheSitesAddressShowsItsFeed)
{
    writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "99"}, {"Kanal", "0"},
                   {"Link", server_.url("/")}});
    ASSERT_TRUE(saverShowsACard());
    EXPECT_EQ(server_.requestCount("/"), 1);
    EXPECT_EQ(server_.requestCount("/novice.xml"), 1);
}

const QColor kScene(0, 160, 160);
const QColor kBand(255, 0, 255);

// A 16:9 picture: a teal scene wider than the frame's proportions (147:111,
// 477 of its 640 pixels across), between magenta bands of 70 pixels that
// lie wholly in what the frame cuts away.
QByteArray bandedPicture()
{
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(kBand);
    QPainter(&picture).fillRect(QRect(70, 0, 500, 360), kScene);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// Regression, seen by a user of a feed of their own: the picture squeezed
// with its bands (3706 of their pixels on the card), the footer naming the
// portal, the date in the publisher's zone. Looked at on the screen and
// read through the accessibility bus, as a screen reader reads it.
TEST_F(OwnFeedE2eTest, CardOfAFeedOfOnesOwnKeepsThePicturesProportionsNamesItsSiteAndShowsLocalTime)
{
    const QString description = QStringLiteral("Na Obali so odprli novo kolesarsko pot, ki pelje od Kopra do Pirana. ")
                                    .repeated(6)
                                    .trimmed();
    server_.setRoute("/lastne.xml",
                     Route::ok("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                               "<title>Lastne novice</title><item><title>Lastna novica</title>"
                               "<link>/clanek</link><pubDate>Mon, 04 Jan 2027 08:00:00 -0600</pubDate>"
                               "<description>" + description.toUtf8() + "</description>"
                               "<enclosure url=\"/slika.png\" length=\"1000\" type=\"image/png\"/>"
                               "</item></channel></rss>",
                               "application/rss+xml"));
    server_.setRoute("/slika.png", Route::ok(bandedPicture(), "image/png"));
    writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "10"}, {"Kanal", "0"},
                   {"Link", server_.url("/lastne.xml")}});
    ASSERT_TRUE(startBus());
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path(),
                       {{"DBUS_SESSION_BUS_ADDRESS", busAddress_}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                        {"NO_AT_BRIDGE", "0"}, {"TZ", "Europe/Ljubljana"}});
    ASSERT_TRUE(saver.start({"/s"}));

    // The picture's frame holds 145 x 109 pixels inside its border.
    QImage screen;
    int scene = 0, previous = -1;
    const bool shown = waitUntil([&] {
        previous = scene;
        screen = grabScreen(display_.name(), home_.path());
        scene = pixelsNear(screen, kScene);
        return scene > 12000 && scene == previous;
    }, 20000);
    ASSERT_TRUE(shown) << scene << " pixels of the scene; " << server_.requests().join(' ').toStdString();
    if (const QString dir = qEnvironmentVariable("VS_E2E_SCREENSHOTS"); !dir.isEmpty())
        screen.save(dir + "/own-feed-card.png");
    EXPECT_EQ(pixelsNear(screen, kBand, 60), 0) << "the bands of the 16:9 picture show";

    EXPECT_TRUE(cardReads(saver,
                          {QStringLiteral("Lastna novica"), QStringLiteral("Ponedeljek, 04 Jan 2027 15:00:00 +0100"),
                           description, QStringLiteral("več na 127.0.0.1   [pritisni presledek]")}));
}

// Several feeds at once: the chosen one and two of Viri, one of them dead.
// Cards of both living feeds come within the first few changes, each named
// by its feed's title; the dead one brings no offline card.
TEST_F(OwnFeedE2eTest, CardsOfSeveralFeedsNameTheirSourceAndADeadOneBringsNoOfflineCard)
{
    const auto feed = [](const QByteArray& title, const QByteArray& item) {
        return Route::ok("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>" + title +
                             "</title><item><title>" + item + "</title><link>/clanek</link>"
                             "<description>Opis novice.</description></item></channel></rss>",
                         "application/rss+xml");
    };
    server_.setRoute("/prvi.xml", feed("Prvi vir", "Novica prvega vira"));
    server_.setRoute("/drugi.xml", feed("Drugi vir", "Novica drugega vira"));
    server_.setRoute("/mrtvi.xml", Route::withStatus(503));
    // The second feed by another name of the same server, so that the two sites differ.
    QString second = server_.url("/drugi.xml");
    second.replace("127.0.0.1", "localhost");
    writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "5"}, {"Kanal", "0"},
                   {"Link", server_.url("/prvi.xml")}, {"Viri", second + " " + server_.url("/mrtvi.xml")}});
    ASSERT_TRUE(startBus());
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path(),
                       {{"DBUS_SESSION_BUS_ADDRESS", busAddress_}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                        {"NO_AT_BRIDGE", "0"}, {"no_proxy", "127.0.0.1,localhost"}});
    ASSERT_TRUE(saver.start({"/s"}));
    EXPECT_TRUE(cardsNamed(saver, {{QStringLiteral("Novica – Prvi vir"), QStringLiteral("Novica prvega vira")},
                                   {QStringLiteral("Novica – Drugi vir"), QStringLiteral("Novica drugega vira")}}));
    // Over a few more changes the offline card's red never shows.
    for (int look = 0; look < 10; ++look) {
        EXPECT_LT(pixelsNear(grabScreen(display_.name(), home_.path()), QColor(0xD6, 0x4A, 0x52), 30), 2000) << look;
        QThread::msleep(1000);
    }
}

}  // namespace
}  // namespace vs::e2e
