// Every way the whole saver can end in the middle of a slow refresh, the
// display server going away among them: it ends within a few seconds and
// leaves no temporary file behind.
#include "saver_process.h"
#include "slideshow_fixture.h"
#include "test_http_server.h"
#include "x_display.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace vs::e2e {
namespace {

constexpr int kPictures = 12;
constexpr int kPictureDelayMs = 3000;

enum class Outcome {
    Clean,        // its own end path: exit status 0
    Exited,       // exit() from inside a library: any status, but no crash
    KilledByIt,   // the signal's own default action, after the cleanup
};

struct Ending {
    const char* name;
    int signal;  // 0: the X server is stopped
    Outcome outcome;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending kEndings[] = {
    {"XServerStopped", 0, Outcome::Exited},
    {"Hangup", SIGHUP, Outcome::Clean},
    {"Quit", SIGQUIT, Outcome::Clean},
    {"Term", SIGTERM, Outcome::Clean},
    // A fatal error stands in for one raised inside: the same handler runs.
    {"Abort", SIGABRT, Outcome::KilledByIt},
    {"SegmentationFault", SIGSEGV, Outcome::KilledByIt},
};

class EndingTest : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override
    {
        // No XClient here: its connection would break with the server, and
        // Xlib would end this test program.
        ASSERT_TRUE(display_.isRunning()) << display_.startError().toStdString();
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(server_.start());
        QList<test::FeedItem> items;
        for (int i = 0; i < kPictures; ++i) {
            const QByteArray path = "/pic" + QByteArray::number(i) + ".jpg";
            test::Route slow = test::Route::ok(test::JpegBytes(Qt::blue), "image/jpeg");
            slow.delayMs = kPictureDelayMs;
            server_.setRoute(path, slow);
            items.push_back({"Novica " + QByteArray::number(i), server_.url(path).toLatin1()});
        }
        server_.setRoute("/feed.xml", test::Route::ok(test::FeedBytes(items)));
        QDir(home_.path()).mkpath("config");
        QFile ini(home_.filePath("config/Zelmora.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Nastavitve]\nLink=" + server_.url("/feed.xml").toUtf8() + "\n");
    }

    QString tempDir() const { return home_.filePath("tmp"); }

    VirtualDisplay display_;
    QTemporaryDir home_;
    test::TestHttpServer server_;
};

TEST_P(EndingTest, InTheMiddleOfASlowRefreshEndsPromptlyAndLeavesNoFile)
{
    const Ending& ending = GetParam();
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    // A fatal signal's core file is not what is tested here.
    saver.process.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    ASSERT_TRUE(saver.start({"/s"}));
    // Several pictures on their way, each with its file open.
    ASSERT_TRUE(waitUntil([&] { return filesIn(tempDir()).size() >= 3; }, 20000))
        << saver.process.readAll().toStdString();

    QElapsedTimer t;
    t.start();
    if (ending.signal)
        ASSERT_EQ(::kill(pid_t(saver.process.processId()), ending.signal), 0);
    else
        ASSERT_TRUE(display_.stop());
    ASSERT_TRUE(saver.process.waitForFinished(8000)) << "still running";
    EXPECT_LT(t.elapsed(), 3000);
    const QString output = QString::fromLocal8Bit(saver.process.readAll());
    switch (ending.outcome) {
    case Outcome::Clean:
        EXPECT_TRUE(saver.endedCleanly()) << "exit " << saver.process.exitCode() << output.toStdString();
        break;
    case Outcome::Exited:
        EXPECT_EQ(saver.process.exitStatus(), QProcess::NormalExit) << output.toStdString();
        break;
    case Outcome::KilledByIt:
        EXPECT_EQ(saver.process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(saver.process.exitCode(), ending.signal);
        break;
    }
    EXPECT_EQ(filesIn(tempDir()), QStringList());
}

// A run killed outright left a file an hour old; another instance running now
// has one of seconds. The start takes the first; neither the run nor its end
// touches the second.
TEST_F(EndingTest, StartRemovesAKilledRunsFileAndNoEndTouchesAnotherInstancesFile)
{
    QDir().mkpath(tempDir());
    const QString killedRuns = tempDir() + "/~TIC15O0742AAAAAAAAA.jpg";
    const QString anotherInstances = tempDir() + "/~TIC15O0742BBBBBBBBB.jpg";
    for (const QString& path : {killedRuns, anotherInstances})
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    QFile old(killedRuns);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
    old.close();

    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return filesIn(tempDir()).size() >= 4; }, 20000));
    EXPECT_FALSE(QFile::exists(killedRuns));
    ASSERT_EQ(::kill(pid_t(saver.process.processId()), SIGTERM), 0);
    ASSERT_TRUE(saver.process.waitForFinished(8000));
    EXPECT_TRUE(saver.endedCleanly());
    EXPECT_EQ(filesIn(tempDir()), QStringList({"~TIC15O0742BBBBBBBBB.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vs::e2e
