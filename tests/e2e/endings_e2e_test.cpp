// Every way the whole saver can end in the middle of a slow refresh, the
// display server going away among them: it ends within a few seconds and
// leaves no temporary file behind.
#include "saver_process.h"
#include "feed_fixtures.h"
#include "test_http_server.h"
#include "timing.h"
#include "x_display.h"

#include "hostile_pictures.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
        test::Route slow = test::Route::ok(test::JpegBytes(Qt::blue), "image/jpeg");
        slow.delayMs = kPictureDelayMs;
        ASSERT_TRUE(ServeFeedOfPictures(server_, home_.path(), kPictures, slow));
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
    saver.leaveNoCoreFile();
    ASSERT_TRUE(saver.start({"/s"}));
    // Several pictures on their way, each with its file open.
    ASSERT_TRUE(waitUntil([&] { return test::RunTempFiles(home_.path()).size() >= 3; }, 20000))
        << saver.process.readAll().toStdString();

    QElapsedTimer t;
    t.start();
    if (ending.signal)
        ASSERT_EQ(::kill(pid_t(saver.process.processId()), ending.signal), 0);
    else
        ASSERT_TRUE(display_.stop());
    ASSERT_TRUE(saver.process.waitForFinished(8000)) << "still running";
    EXPECT_TRUE(test::WithinMs("end", t.elapsed(), 3000));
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
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

// Runs killed outright left a loose file of an older version, two hours
// old, and a folder of their own; another instance running now has a loose
// file of seconds and a folder it holds. The start takes what the killed
// runs left; neither the run nor its end touches the other instance's.
TEST_F(EndingTest, StartRemovesWhatKilledRunsLeftAndNoEndTouchesAnotherInstances)
{
    const QString twoHoursAgoFile = tempDir() + "/~TIC15O0742AAAAAAAAA.jpg";
    const QString othersFile = tempDir() + "/~TIC15O0742BBBBBBBBB.jpg";
    const QString killedFolder = home_.filePath("run/vitrasol-Kil1ed");
    const QString othersFolder = home_.filePath("run/vitrasol-Other1");
    for (const QString& folder : {tempDir(), killedFolder, othersFolder})
        ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {twoHoursAgoFile, othersFile, killedFolder + "/~TIC15O0742CCCCCCCCC.jpg",
                                othersFolder + "/~TIC15O0742DDDDDDDDD.jpg"})
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    const timespec twoHoursAgo[2] = {{time(nullptr) - 2 * 3600, 0}, {time(nullptr) - 2 * 3600, 0}};
    for (const QString& path : {twoHoursAgoFile, killedFolder, othersFolder})
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), twoHoursAgo, 0), 0) << path.toStdString();
    // What a living run holds its folder with.
    const int othersLock = ::open(QFile::encodeName(othersFolder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(othersLock, 0);
    ASSERT_EQ(::flock(othersLock, LOCK_SH), 0);

    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] { return test::RunTempFiles(home_.path()).size() >= 4; }, 20000))
        << test::RunTempFiles(home_.path()).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(twoHoursAgoFile));
    EXPECT_FALSE(QFileInfo::exists(killedFolder));
    ASSERT_EQ(::kill(pid_t(saver.process.processId()), SIGTERM), 0);
    ASSERT_TRUE(saver.process.waitForFinished(8000));
    EXPECT_TRUE(saver.endedCleanly());
    EXPECT_EQ(test::LeftTemporaries(home_.path()),
              QStringList({"~TIC15O0742BBBBBBBBB.jpg", "vitrasol-Other1", "vitrasol-Other1/~TIC15O0742DDDDDDDDD.jpg"}));
    ::close(othersLock);
}

// One refresh brings pictures that, decoded as they claim, would hold a
// worker for minutes or take hundreds of MB each. SIGTERM still ends the
// saver within 3 s, and nothing of its temporary files is left.
TEST_F(EndingTest, HostilePicturesInARefreshDoNotHoldTheEnd)
{
    const QByteArray hostile[] = {
        test::withScans(test::progressiveClaiming(3264, 2448, 0x22), 10000),
        test::progressiveClaiming(7000, 7000, 0x11),
        test::gifScreen(7000, 7000),
    };
    QList<test::FeedItem> items;
    for (int i = 0; i < 3; ++i) {
        const QByteArray path = "/hostile" + QByteArray::number(i);
        server_.setRoute(path, test::Route::ok(hostile[i], "image/jpeg"));
        items.push_back({"Past " + QByteArray::number(i), server_.url(path).toLatin1()});
    }
    server_.setRoute("/feed.xml", test::Route::ok(test::FeedBytes(items)));
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path());
    ASSERT_TRUE(saver.start({"/s"}));
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < 3; ++i) {
            if (server_.requestCount("/hostile" + QString::number(i)) == 0)
                return false;
        }
        return true;
    }, 20000)) << saver.process.readAll().toStdString();

    QElapsedTimer t;
    t.start();
    ASSERT_EQ(::kill(pid_t(saver.process.processId()), SIGTERM), 0);
    ASSERT_TRUE(saver.process.waitForFinished(8000)) << "still running";
    EXPECT_TRUE(test::WithinMs("end while hostile pictures decode", t.elapsed(), 3000));
    EXPECT_TRUE(saver.endedCleanly()) << saver.process.readAll().toStdString();
    EXPECT_EQ(test::LeftTemporaries(home_.path()), QStringList());
}

// Someone else with a hand in the shared temporary folder fills it with
// names in the saver's form, every one a link to a file of theirs: a run
// downloads into a folder of its own, so the refresh still shows its
// pictures, and nothing of the planted names is touched.
TEST_F(EndingTest, PlantedNamesInTheSharedTempFolderDoNotStopARefresh)
{
    ASSERT_TRUE(QDir().mkpath(tempDir()));
    const QString target = home_.filePath("theirs");
    ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));
    for (int i = 0; i < 500; ++i) {
        const QString name = QStringLiteral("~TXL15A%1.jpg").arg(i, 13, 10, QChar('0'));
        ASSERT_TRUE(QFile::link(target, tempDir() + '/' + name));
    }
    const QStringList planted = test::FilesIn(tempDir());
    SaverProcess saver(VITRASOL_PATH, display_.name(), home_.path(), {{"XDG_RUNTIME_DIR", ""}});
    ASSERT_TRUE(saver.start({"/s"}));
    // Without a runtime folder the run's own folder lies in the shared one.
    ASSERT_TRUE(waitUntil([&] {
        return !QDir(tempDir()).entryList({"vitrasol-*"}, QDir::Dirs).isEmpty();
    }, 20000));
    // A card with its (blue) picture: the refresh went through.
    EXPECT_TRUE(waitUntil([&] { return pixelsNear(grabScreen(display_.name(), home_.path()), Qt::blue) > 1000; },
                          30000));
    ASSERT_EQ(::kill(pid_t(saver.process.processId()), SIGTERM), 0);
    ASSERT_TRUE(saver.process.waitForFinished(8000));
    EXPECT_TRUE(saver.endedCleanly());
    EXPECT_EQ(test::FilesIn(tempDir()), planted);
    EXPECT_TRUE(QDir(tempDir()).entryList({"vitrasol-*"}, QDir::Dirs).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vs::e2e
