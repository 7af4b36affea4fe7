// A damaged settings file does not stop the real saver: it starts with the
// values it can read, or the defaults, and the dialog's save keeps what the
// file held.
#include "e2e_fixture.h"
#include "saver_process.h"
#include "test_http_server.h"

#include <QFileInfo>

namespace vs::e2e {
namespace {

// Puts known bytes, or a directory, where the saver reads its settings, then tells from the
// requests at the test server which feed link the saver took: the one in the file or the default.
class SettingsFaultTest : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        ASSERT_TRUE(server_.start());
        server_.setRoute("/feed.xml", test::Route::ok("<rss><channel></channel></rss>"));
        // Leaves the path free for each test's own file or directory; mkpath fails where a file
        // stands.
        QFile::remove(iniPath());
    }

    QString iniPath() const { return home_.filePath("config/Zelmora.ini"); }

    // The file closes when f goes out of scope, so the bytes are written out before the caller
    // starts the saver.
    void writeIni(const QByteArray& bytes)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Every plain http download goes to the test server as a proxy, so the
    // default feed address shows up there instead of reaching out.
    SaverProcess& start(const QStringList& arguments)
    {
        // Assigning a new process destroys an earlier one, which kills it if it still runs.
        saver_ = std::make_unique<SaverProcess>(VITRASOL_PATH, display_.name(), home_.path(),
            QList<QPair<QString, QString>>{{"http_proxy", server_.url("")}});
        EXPECT_TRUE(saver_->start(arguments));
        return *saver_;
    }

    // Only the test's own settings name this path, so a request for it proves that the Link line
    // was read.
    bool fetchedFromTestLink() { return waitUntil([&] { return server_.requestCount("/feed.xml") > 0; }, 15000); }

    // A request in proxy form for a channel feed of the portal: the default link.
    bool fetchedDefaultLink()
    {
        return waitUntil([&] {
            for (const QString& r : server_.requests()) {
                if (r.startsWith("http://") && !r.startsWith("http://127.0.0.1") && r.endsWith("/feeds/00.xml"))
                    return true;
            }
            return false;
        }, 15000);
    }

    void expectFullScreenSaverRunning()
    {
        quint64 w = 0;
        EXPECT_TRUE(waitUntil([&] { return (w = viewableWindowTitled("Zelmora")) != 0; }, 15000))
            << saver_->process.readAll().toStdString();
        // The window may show just before a crash, so the process is checked as well.
        EXPECT_TRUE(saver_->running());
    }

    QByteArray testLink() const { return server_.url("/feed.xml").toLatin1(); }

    test::TestHttpServer server_;
    std::unique_ptr<SaverProcess> saver_;
};

TEST_F(SettingsFaultTest, NotIniTakesTheLinesItCanRead)
{
    // The length 2 is needed because a plain literal would end at its first zero byte. An unclosed
    // section, an empty key and a value that is no number come before the good Link line, and a
    // broken UTF-8 pair follows it.
    writeIni(QByteArray("\x00\x01", 2) + "\xff\xfe garbage\nno equals sign here\n[Nastavitve\n"
             + "[Nastavitve]\n=\nZamenjajNovico=abc\nLink=" + testLink() + "\n\xc3\x28\n");
    start({"/s"});
    expectFullScreenSaverRunning();
    EXPECT_TRUE(fetchedFromTestLink()) << server_.requests().join(' ').toStdString();
}

TEST_F(SettingsFaultTest, BinaryGarbageStartsWithTheDefaults)
{
    QByteArray noise(4096, '\0');
    // Repeatable noise: 131 is odd, so each run of 256 bytes holds every byte value once, line
    // breaks and brackets included. It begins 7, 138, 13.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) & 0xff);
    writeIni(noise);
    start({"/s"});
    expectFullScreenSaverRunning();
    EXPECT_TRUE(fetchedDefaultLink()) << server_.requests().join(' ').toStdString();
}

TEST_F(SettingsFaultTest, DirectoryInPlaceStartsWithTheDefaults)
{
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    start({"/s"});
    expectFullScreenSaverRunning();
    EXPECT_TRUE(fetchedDefaultLink()) << server_.requests().join(' ').toStdString();
}

TEST_F(SettingsFaultTest, ReadOnlyFileIsRead)
{
    writeIni("[Nastavitve]\nLink=" + testLink() + "\n");
    // Comes after the write, which needs the permission taken away here.
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    start({"/s"});
    expectFullScreenSaverRunning();
    EXPECT_TRUE(fetchedFromTestLink());
}

// The settings dialog of `vitrasol /c`, saved with Return.
class SettingsFaultSaveTest : public SettingsFaultTest {
protected:
    // Returns once the dialog has ended cleanly. A fatal failure in here leaves only this helper,
    // so the caller's own checks still run.
    void saveWithReturn()
    {
        start({"/c"});
        quint64 dialog = 0;
        ASSERT_TRUE(waitUntil([&] { return (dialog = viewableWindowTitled("Nastavitve Zelmora")) != 0; }, 15000));
        // A key sent before the dialog reads its events is lost: send until it ends.
        for (int i = 0; i < 20 && saver_->running(); ++i) {
            QProcess key;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", display_.name());
            key.setProcessEnvironment(env);
            // The key goes to the dialog by its id, so it does not depend on which window has the
            // focus.
            key.start("xdotool", {"key", "--window", QString::number(dialog), "Return"});
            key.waitForFinished(5000);
            // Paces the tries and returns early once the dialog ends: 20 tries wait up to 10 s
            // here in all.
            saver_->process.waitForFinished(500);
        }
        ASSERT_FALSE(saver_->running()) << "the dialog did not close on Return";
        EXPECT_TRUE(saver_->endedCleanly());
    }
};

TEST_F(SettingsFaultSaveTest, SaveOverNotIniKeepsEveryOtherLine)
{
    // Lines the dialog has no setting for: bytes that are no ini, a foreign section with its key,
    // and a comment.
    const QList<QByteArray> kept = {"\x01\x02 garbage", "no equals sign here", "[Drugo]", "Kljuc=ostane",
                                    "; komentar"};
    QByteArray text;
    for (const QByteArray& line : kept)
        text += line + '\n';
    writeIni(text + "[Nastavitve]\nKanal=3\nLink=" + testLink() + "\n");
    saveWithReturn();
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Whole lines are compared, so a changed byte or an added carriage return fails; their order
    // is not checked.
    for (const QByteArray& line : kept)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    EXPECT_TRUE(lines.contains("Kanal=3"));
    // The file had no such key, so this line shows that the save really wrote, while Kanal=3 shows
    // that it kept the value it had read.
    EXPECT_TRUE(lines.contains("ZamenjajNovico=20"));
}

TEST_F(SettingsFaultSaveTest, SaveWithDirectoryInPlaceLeavesTheDirectory)
{
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    // A directory removed and made anew would still pass isDir, but would lack this file.
    QFile inside(iniPath() + "/kept");
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    // This also expects exit code 0, so a save that finds a directory in its way must still close
    // the dialog normally.
    saveWithReturn();
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
    EXPECT_TRUE(QFile::exists(iniPath() + "/kept"));
}

}  // namespace
}  // namespace vs::e2e
