// MATE's screen saver with vitrasol chosen from the entry the package ships:
// activated, it runs vitrasol in its window, which fetches the feed and draws
// cards; deactivated, it ends vitrasol.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "session_bus.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vs::e2e {
namespace {

const QColor kPictureColour(0, 200, 230);
constexpr int kPicturePixels = 8000;
// The daemon runs only savers from XScreenSaver's folders; the entry names this link.
const QString kSaverLink = QStringLiteral("/usr/libexec/xscreensaver/vitrasol");
const char kDconfService[] = "/usr/libexec/dconf-service";

bool missing(const char* program) { return QStandardPaths::findExecutable(program).isEmpty(); }

// The link the package installs, pointing at the saver under test for as
// long as this object lives. One already there (an installed package) is
// set aside and put back; so is the folder when there was none.
class SaverLink {
public:
    explicit SaverLink(const QString& target)
    {
        const QString folder = QFileInfo(kSaverLink).path();
        madeFolder_ = !QFileInfo::exists(folder) && QDir().mkpath(folder);
        if (QFileInfo::exists(saved()) || QFileInfo(saved()).isSymLink()) {
            // Left by a run that was killed: the one set aside is the original.
            QFile::remove(kSaverLink);
            setAside_ = true;
        } else if (QFileInfo::exists(kSaverLink) || QFileInfo(kSaverLink).isSymLink()) {
            setAside_ = QFile::rename(kSaverLink, saved());
        }
        made_ = QFile::link(target, kSaverLink);
    }
    ~SaverLink()
    {
        if (made_)
            QFile::remove(kSaverLink);
        if (setAside_)
            QFile::rename(saved(), kSaverLink);
        if (madeFolder_)
            QDir().rmdir(QFileInfo(kSaverLink).path());
    }
    SaverLink(const SaverLink&) = delete;
    SaverLink& operator=(const SaverLink&) = delete;

    bool made() const { return made_; }

private:
    static QString saved() { return kSaverLink + ".e2e-saved"; }

    bool madeFolder_ = false;
    bool setAside_ = false;
    bool made_ = false;
};

class MateScreenSaverTest : public E2eTest {
protected:
    void SetUp() override
    {
        if (missing("mate-screensaver") || missing("mate-screensaver-command") || missing("gsettings")
            || missing("dbus-daemon") || !QFileInfo(kDconfService).isExecutable())
            GTEST_SKIP() << "MATE's screen saver is not installed (Debian packages mate-screensaver, "
                            "dconf-service, dbus-daemon, libglib2.0-bin)";
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        server_.setRoute("/pic.jpg", test::Route::ok(test::JpegBytes(kPictureColour), "image/jpeg"));
        server_.setRoute("/feed.xml",
                         test::Route::ok(test::FeedBytes({{"Prva", server_.url("/pic.jpg").toLatin1()}})));
        writeSettings({{"Link", server_.url("/feed.xml")}});
        // The daemon hands its savers only HOME, DISPLAY and PATH of its
        // environment: vitrasol reads the settings from the usual place.
        ASSERT_TRUE(QDir(home_.path()).mkpath(".config"));
        ASSERT_TRUE(QFile::copy(home_.filePath("config/Zelmora.ini"), home_.filePath(".config/Zelmora.ini")));

        // The daemon finds savers' entries under the data folders' applications/screensavers;
        // a private one first in the list takes the shipped entry.
        const QString entries = home_.filePath("share/applications/screensavers");
        ASSERT_TRUE(QDir().mkpath(entries));
        ASSERT_TRUE(QFile::copy(VS_MATE_SAVER_ENTRY, entries + "/vitrasol.desktop"));
        link_ = std::make_unique<SaverLink>(QStringLiteral(VITRASOL_PATH));
        ASSERT_TRUE(link_->made()) << "cannot link " << kSaverLink.toStdString() << " (the test needs root)";

        ASSERT_TRUE(startBus());
        // vitrasol alone, never on its own after idle time, no lock.
        ASSERT_TRUE(gsettings({"set", "org.mate.screensaver", "mode", "single"}));
        ASSERT_TRUE(gsettings({"set", "org.mate.screensaver", "themes", "['screensavers-vitrasol']"}));
        ASSERT_TRUE(gsettings({"set", "org.mate.screensaver", "lock-enabled", "false"}));
        ASSERT_TRUE(gsettings({"set", "org.mate.screensaver", "idle-activation-enabled", "false"}));
    }

    void TearDown() override
    {
        for (QProcess* p : {&daemon_, &bus_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
        link_.reset();
        E2eTest::TearDown();
    }

    // Everything of the session under the test's home: settings, caches,
    // the bus and dconf's database; the session calls itself MATE, as the
    // entry shows only there.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = privateEnvironment(display_.name(), home_.path());
        env.insert("HOME", home_.path());
        env.insert("XDG_DATA_HOME", home_.filePath("share"));
        env.insert("XDG_DATA_DIRS", home_.filePath("share") + ":/usr/local/share:/usr/share");
        env.insert("XDG_CACHE_HOME", home_.filePath("cache"));
        env.insert("XDG_CURRENT_DESKTOP", "MATE");
        env.insert("GSETTINGS_BACKEND", "dconf");
        env.insert("NO_AT_BRIDGE", "1");
        if (!busAddress_.isEmpty())
            env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
        return env;
    }

    // A session bus of the test's own; it starts dconf's service when asked.
    bool startBus()
    {
        busAddress_ = test::StartSessionBus(bus_, environment());
        return !busAddress_.isEmpty();
    }

    bool runTool(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(2000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool gsettings(const QStringList& arguments) { return runTool("gsettings", arguments); }
    bool command(const QString& what) { return runTool("mate-screensaver-command", {what}); }

    bool startDaemon()
    {
        daemon_.setProcessEnvironment(environment());
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start("mate-screensaver", {"--no-daemon", "--debug"});
        // It answers commands once it owns its name on the bus.
        return daemon_.waitForStarted(10000) && waitUntil([&] { return command("--query"); }, 15000);
    }

    // vitrasol's window inside a window of the daemon's.
    quint64 saverInHostWindow() const
    {
        for (quint64 w : x_.findByTitle("Preview")) {
            if (x_.isViewable(w) && x_.parentOf(w) != x_.root() && x_.geometry(w).size() == QSize(1280, 800))
                return w;
        }
        return 0;
    }

    std::string daemonLog()
    {
        // Nothing runs an event loop here: the pipe is read on request.
        while (daemon_.waitForReadyRead(0))
            log_ += QString::fromLocal8Bit(daemon_.readAll());
        log_ += QString::fromLocal8Bit(daemon_.readAll());
        return log_.toStdString();
    }

    test::TestHttpServer server_;
    std::unique_ptr<SaverLink> link_;
    QProcess bus_;
    QString busAddress_;
    QProcess daemon_;
    QString log_;
};

TEST_F(MateScreenSaverTest, ActivatedItRunsVitrasolFromItsEntryAndShowsTheCard)
{
    ASSERT_TRUE(startDaemon()) << daemonLog();
    ASSERT_TRUE(command("--activate")) << daemonLog();

    // The daemon logs 'NULL' here when it found no entry or would not run its command.
    ASSERT_TRUE(waitUntil([&] {
        return QString::fromStdString(daemonLog()).contains("Setting command for job: '" + kSaverLink + " --root'");
    }, 10000)) << daemonLog();
    quint64 saver = 0;
    ASSERT_TRUE(waitUntil([&] { return (saver = saverInHostWindow()) != 0; }, 20000)) << daemonLog();
    EXPECT_TRUE(waitUntil([&] { return server_.requestCount("/pic.jpg") >= 1; }, 20000));
    EXPECT_GE(server_.requestCount("/feed.xml"), 1);
    EXPECT_TRUE(waitUntil([&] {
        const QImage screen = grabScreen(display_.name(), home_.path());
        return !screen.isNull() && pixelsNear(screen, kPictureColour) >= kPicturePixels;
    }, 20000)) << "no card with the feed's picture on the screen";

    ASSERT_TRUE(command("--deactivate")) << daemonLog();
    EXPECT_TRUE(waitUntil([&] { return !x_.exists(saver); }, 5000)) << daemonLog();
}

}  // namespace
}  // namespace vs::e2e
