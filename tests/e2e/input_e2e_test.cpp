// The exit rules and Space on the real saver, driven with xdotool.
#include "e2e_fixture.h"
#include "feed_fixtures.h"
#include "test_http_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <iostream>

namespace vs::e2e {
namespace {

const QString kSaver = QStringLiteral(VITRASOL_PATH);
constexpr int kShowMs = 15000;
// The saver's first second: the secondary windows probe, the first card shows.
constexpr int kSettleMs = 1500;

void pause(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

// The pid of this test's running child with the given command name.
qint64 childNamed(const QByteArray& comm)
{
    const QString self = QString::number(getpid());
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == comm && rest.value(1) == self.toLatin1())
            return entry.toLongLong();
    }
    return 0;
}

class SaverInput : public E2eTest {
protected:
    ProgramRun& startSaver()
    {
        ProgramRun& saver = run(kSaver, {"/s"});
        EXPECT_TRUE(waitUntil([&] { return viewableWindowTitled("Zelmora") != 0; }, kShowMs))
            << saver.output().toStdString();
        return saver;
    }

    void writeFeedSettings(const QString& feedUrl)
    {
        writeSettings({{"PoveziSstreznikom", "99"}, {"ZamenjajNovico", "99"}, {"Kanal", "0"}, {"Link", feedUrl}});
    }
};

TEST_F(SaverInput, OnOneMonitorBothSecondaryWindowsShowBeneathAndCloseAfterASecond)
{
    ProgramRun& saver = run(kSaver, {"/s"});
    quint64 main = 0, left = 0, right = 0;
    ASSERT_TRUE(waitUntil([&] {
        main = viewableWindowTitled("Zelmora");
        left = viewableWindowTitled("Dual_Monitor_[0]");
        right = viewableWindowTitled("Dual_Monitor_[1]");
        return main && left && right;
    }, kShowMs)) << saver.output().toStdString();
    EXPECT_EQ(x_.geometry(left), QRect(0, 0, 1280, 800)) << "maximized onto the primary monitor";
    EXPECT_LT(x_.stackingIndex(left), x_.stackingIndex(main));
    EXPECT_LT(x_.stackingIndex(right), x_.stackingIndex(main));
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitUntil([&] {
        return !viewableWindowTitled("Dual_Monitor_[0]") && !viewableWindowTitled("Dual_Monitor_[1]");
    }, 3000));
    std::cout << "[ figure   ] both secondary windows closed " << t.elapsed() << " ms after they were seen\n";
    EXPECT_NE(viewableWindowTitled("Zelmora"), 0u);
    EXPECT_TRUE(saver.isRunning());
}

// The saver starts from the background, by an idle timer, while another
// program has the focus; under a window manager its keys must not go there.
TEST_F(SaverInput, UnderAWindowManagerKeysReachTheSaverNotTheProgramThatHadTheFocus)
{
    // The program is there before the window manager, which takes it at its start.
    const quint64 editor = x_.createWindow(QRect(100, 100, 400, 300), "Editor");
    QProcess wm;
    QProcessEnvironment env = privateEnvironment(display_.name(), home_.path());
    env.insert("HOME", home_.path());
    wm.setProcessEnvironment(env);
    wm.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(wm.waitForStarted(kShowMs)) << "openbox is not installed";
    ASSERT_TRUE(waitUntil([&] { return x_.parentOf(editor) != x_.root(); }, kShowMs)) << "openbox took no window";
    x_.keyEventsSince(editor);
    ASSERT_TRUE(activateWindow(display_.name(), editor));
    ASSERT_TRUE(waitUntil([&] { return x_.focusedWindow() == editor; }, kShowMs));
    ASSERT_TRUE(sendKey(display_.name(), "a"));
    ASSERT_GT(x_.keyEventsSince(editor), 0) << "the focused program does not see keys";

    ProgramRun& saver = startSaver();
    pause(kSettleMs);
    ASSERT_TRUE(saver.isRunning());
    ASSERT_TRUE(sendKey(display_.name(), "q"));
    EXPECT_TRUE(saver.waitForEnd(5000)) << "the key did not reach the saver";
    EXPECT_EQ(saver.exitCode(), 0);
    EXPECT_EQ(x_.keyEventsSince(editor), 0) << "the key went to the program beneath";
    wm.terminate();
    wm.waitForFinished(5000);
}

TEST_F(SaverInput, AKeyEndsItWithinASecondButTheArrowsDoNot)
{
    for (const char* key : {"Escape", "a", "shift"}) {
        ProgramRun& saver = startSaver();
        pause(kSettleMs);
        ASSERT_TRUE(sendKey(display_.name(), "Left"));
        ASSERT_TRUE(sendKey(display_.name(), "Right"));
        pause(500);
        ASSERT_TRUE(saver.isRunning()) << "an arrow ended it";
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(sendKey(display_.name(), key));
        ASSERT_TRUE(saver.waitForEnd(1000)) << key << " did not end the saver within a second";
        const qint64 ms = t.elapsed();
        EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit) << key;
        EXPECT_EQ(saver.exitCode(), 0) << key;
        std::cout << "[ figure   ] " << key << " ended the saver after " << ms << " ms\n";
    }
    EXPECT_EQ(viewableTopLevels(), 0) << "every window went";
}

TEST_F(SaverInput, AMoveOf51PixelsEndsItAMoveOf50DoesNot)
{
    // The pointer waits in the top left corner, where x + y = 0 sets no
    // baseline; the first sighting is then where it is moved to, far from
    // the spots where the card or the loading panel could lie.
    ASSERT_TRUE(moveMouse(display_.name(), 0, 0));
    ProgramRun& saver = startSaver();
    pause(kSettleMs);
    const QPoint first(1200, 790);
    ASSERT_TRUE(moveMouse(display_.name(), first.x(), first.y()));
    ASSERT_TRUE(moveMouse(display_.name(), first.x() + 30, first.y()));
    ASSERT_TRUE(moveMouse(display_.name(), first.x() + 50, first.y()));
    pause(1000);
    EXPECT_TRUE(saver.isRunning()) << "a move of 50 ended it";
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(moveMouse(display_.name(), first.x() + 51, first.y()));
    ASSERT_TRUE(saver.waitForEnd(1000)) << "a move of 51 did not end it within a second";
    std::cout << "[ figure   ] a move of 51 px ended the saver after " << t.elapsed() << " ms\n";
    EXPECT_EQ(saver.exitCode(), 0);
}

TEST_F(SaverInput, SpaceHandsTheLinkToTheBrowserAndStaysIdleUntilItsWaitEnds)
{
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.setRoute("/feed.xml",
                    test::Route::ok("<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<rss version=\"2.0\"><channel>\n"
                                    "<title>Novice</title>\n<item>\n<title>Novica</title>\n"
                                    "<link>http://portal.test/clanek?id=7;cat=2</link>\n"
                                    "<description><![CDATA[Opis.]]></description>\n"
                                    "<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>\n</item>\n"
                                    "</channel></rss>\n",
                                    "application/rss+xml"));
    writeFeedSettings(server.url("/feed.xml"));

    // The browser: a script that writes down the address it is given.
    const QString opened = home_.path() + "/opened.txt";
    const QString browser = home_.path() + "/browser.sh";
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + opened.toLocal8Bit() + "'\n");
    }
    QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("BROWSER", browser.toLocal8Bit());
    ProgramRun& saver = startSaver();
    qunsetenv("BROWSER");
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/feed.xml") == 1; }, 5000));
    pause(kSettleMs);  // the tick after the refresh fills the card

    ASSERT_TRUE(sendKey(display_.name(), "space"));
    ASSERT_TRUE(waitUntil([&] { return QFile(opened).size() > 0; }, 5000)) << saver.output().toStdString();
    pause(1000);
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("http://portal.test/clanek?id=7&cat=2\n")) << "handed over once";
    EXPECT_EQ(viewableWindowTitled("Zelmora"), 0u) << "the main window is hidden";
    ASSERT_TRUE(saver.isRunning()) << "the saver waits after Space";

    // Idle while it waits: CPU time over a span, 5 s unless told otherwise.
    const qint64 pid = childNamed("vitrasol");
    ASSERT_NE(pid, 0);
    const int span = qEnvironmentVariableIsSet("VS_IDLE_SECONDS") ? qEnvironmentVariableIntValue("VS_IDLE_SECONDS") : 5;
    const double before = cpuSeconds(pid);
    pause(span * 1000);
    const double used = cpuSeconds(pid) - before;
    ASSERT_TRUE(saver.isRunning());
    std::cout << "[ figure   ] CPU time during " << span << " s of the wait after Space: " << used << " s ("
              << 100.0 * used / span << " % of one core)\n";
    // A spinning wait takes a whole core; the bound only tells the two apart
    // (the hint fade's timer may still run), the figure is for reading.
    EXPECT_LT(used, 0.5 * span) << "the wait must sleep, not spin";
}

TEST_F(SaverInput, AKeyDuringTheRefreshEndsItAndLeavesNoTemporaryFile)
{
    // Four items whose pictures each take 1.5 s to arrive.
    test::TestHttpServer server;
    ASSERT_TRUE(server.start());
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<rss version=\"2.0\"><channel>\n";
    for (int i = 1; i <= 4; ++i) {
        const QString path = QStringLiteral("/p/%1.jpg").arg(i);
        test::Route slow = test::Route::ok("not a picture", "image/jpeg");
        slow.delayMs = 1500;
        server.setRoute(path, slow);
        feed += "<item>\n<title>Novica " + QByteArray::number(i) + "</title>\n<link>http://portal.test/" +
                QByteArray::number(i) + "</link>\n<description><![CDATA[Opis.]]></description>\n"
                "<pubDate>Tue, 14 Oct 2008 10:00:00 +0200</pubDate>\n<enclosure url=\"" +
                server.url(path).toLatin1() + "\" length=\"1000\" type=\"image/jpeg\" />\n</item>\n";
    }
    server.setRoute("/feed.xml", test::Route::ok(feed + "</channel></rss>\n", "application/rss+xml"));
    writeFeedSettings(server.url("/feed.xml"));

    ProgramRun& saver = startSaver();
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/p/1.jpg") == 1; }, 5000))
        << server.requests().join(' ').toStdString();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(sendKey(display_.name(), "Escape"));
    // The key is read when the pictures are in and the cycle lets events run;
    // the process leaves there, so only the end path can take their files away.
    ASSERT_TRUE(saver.waitForEnd(4000)) << "the refresh went on after the key";
    std::cout << "[ figure   ] a key during the refresh ended the saver after " << t.elapsed() << " ms\n";
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

}  // namespace
}  // namespace vs::e2e
