// The real XScreenSaver daemon with vitrasol as its only saver: activated,
// it starts vitrasol in its window, which fetches the feed and draws cards;
// deactivated, it ends vitrasol with SIGTERM.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include <QStandardPaths>
#include <unistd.h>

namespace vs::e2e {
namespace {

const QColor kPictureColour(0, 200, 230);
constexpr int kPicturePixels = 8000;

// The daemon's hack runner will not start savers as root, so a root test
// runs the daemon and its commands as nobody.
QStringList asTestUser(const QStringList& command)
{
    if (::getuid() != 0)
        return command;
    return QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"} + command;
}

class XScreenSaverTest : public E2eTest {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("xscreensaver").isEmpty()
            || QStandardPaths::findExecutable("xscreensaver-command").isEmpty())
            GTEST_SKIP() << "xscreensaver is not installed (Debian package xscreensaver)";
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        server_.setRoute("/pic.jpg", test::Route::ok(test::JpegBytes(kPictureColour), "image/jpeg"));
        server_.setRoute("/feed.xml",
                         test::Route::ok(test::FeedBytes({{"Prva", server_.url("/pic.jpg").toLatin1()}})));
        writeSettings({{"Link", server_.url("/feed.xml")}});
        for (const char* sub : {"config", "run", "tmp"})
            QDir(home_.path()).mkpath(sub);
        // A copy the daemon's user can run wherever the build tree lies.
        ASSERT_TRUE(QFile::copy(VITRASOL_PATH, saverPath()));
        writeInitFile();
        openToTestUser(home_.path());
    }

    void TearDown() override
    {
        if (daemon_.state() != QProcess::NotRunning) {
            command({"-exit"});
            if (!daemon_.waitForFinished(3000)) {
                daemon_.kill();
                daemon_.waitForFinished(2000);
            }
        }
        E2eTest::TearDown();
    }

    // Only vitrasol, never blanking on its own, no fading, no locking.
    void writeInitFile()
    {
        QFile init(home_.filePath(".xscreensaver"));
        ASSERT_TRUE(init.open(QIODevice::WriteOnly));
        init.write("mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                   "timeout: 1:00:00\ncycle: 0:00:00\ndpmsEnabled: False\n"
                   "programs: \"Vitrasol\" " + QFile::encodeName(saverPath()) + " --root \\n\n");
    }

    void openToTestUser(const QString& dir)
    {
        const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QFile::setPermissions(dir, all);
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (f.isDir())
                openToTestUser(f.filePath());
            else
                QFile::setPermissions(f.filePath(), all);
        }
    }

    QString saverPath() const { return home_.filePath("vitrasol"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XSCREENSAVER_WINDOW");
        env.insert("DISPLAY", display_.name());
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home_.filePath("run"));
        env.insert("TEMP", home_.filePath("tmp"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("no_proxy", "127.0.0.1,localhost");
        return env;
    }

    bool startDaemon()
    {
        const QStringList cmd = asTestUser({"xscreensaver", "-no-splash", "-verbose"});
        daemon_.setProcessEnvironment(environment());
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start(cmd.first(), cmd.mid(1));
        // It answers commands once it has set up its windows.
        return daemon_.waitForStarted(10000) && waitUntil([&] { return command({"-time"}); }, 15000);
    }

    bool command(const QStringList& arguments)
    {
        const QStringList cmd = asTestUser(QStringList{"xscreensaver-command"} + arguments);
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(cmd.first(), cmd.mid(1));
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(2000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // vitrasol's window inside one of the daemon's full-screen windows.
    quint64 saverInHostWindow() const
    {
        for (quint64 w : x_.findByTitle("Preview")) {
            const quint64 host = x_.parentOf(w);
            if (x_.isViewable(w) && host != x_.root() && x_.parentOf(host) == x_.root()
                && x_.geometry(host) == QRect(0, 0, 1280, 800))
                return w;
        }
        return 0;
    }

    std::string daemonLog() { return QString::fromLocal8Bit(daemon_.readAll()).toStdString(); }

    test::TestHttpServer server_;
    QProcess daemon_;
};

TEST_F(XScreenSaverTest, ActivatedItDrawsNewsCardsInTheHostWindowAndEndsItOnDeactivate)
{
    ASSERT_TRUE(startDaemon()) << daemonLog();
    ASSERT_TRUE(command({"-activate"})) << daemonLog();

    quint64 saver = 0;
    ASSERT_TRUE(waitUntil([&] { return (saver = saverInHostWindow()) != 0; }, 20000)) << daemonLog();
    EXPECT_EQ(x_.geometry(saver).size(), QSize(1280, 800));
    EXPECT_TRUE(waitUntil([&] { return server_.requestCount("/pic.jpg") >= 1; }, 20000));
    EXPECT_GE(server_.requestCount("/feed.xml"), 1);
    EXPECT_TRUE(waitUntil([&] {
        const QImage screen = grabScreen(display_.name(), home_.path());
        return !screen.isNull() && pixelsNear(screen, kPictureColour) >= kPicturePixels;
    }, 20000)) << "no card with the feed's picture on the screen";

    // Input goes to the daemon; it stops the saver with SIGTERM.
    ASSERT_TRUE(command({"-deactivate"})) << daemonLog();
    EXPECT_TRUE(waitUntil([&] { return !x_.exists(saver); }, 5000)) << daemonLog();
    // The window goes with the daemon's; the run's folder goes with its end, within 3 s.
    EXPECT_TRUE(waitUntil([&] { return test::LeftTemporaries(home_.path()).isEmpty(); }, 3000))
        << test::LeftTemporaries(home_.path()).join(' ').toStdString();
}

}  // namespace
}  // namespace vs::e2e
