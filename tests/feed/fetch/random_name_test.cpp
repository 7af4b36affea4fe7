/*
 * Checks how names for temporary files and folders are built, recognised and swept. The name tests
 * feed fixed times, and mostly scripted random values, into the generator, so whole names can be
 * compared character by character. The sweep tests instead work on real entries in a temporary
 * directory: they create them, set back their timestamps, run the sweep, then compare the returned
 * count and what is left on disk. Both sweeps depend on the name pattern, so a change to the
 * generated form must also be made in the recogniser, or leftovers stay for good.
 */
#include "test_platform.h"

#include "feed/fetch/random_name.h"
#include "feed/fetch/temp_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vs {
namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

TEST(RandomName, TimeCodeWorkedExamples)
{
    ScriptedRandom random;
    FakeClock clock(at(2009, 3, 15, 14, 7, 42));
    // T, then year I (9th letter, 2009), month C (March), day 15, hour O (A is 0, so O is 14),
    // minute 07, second 42.
    EXPECT_EQ(RandomName(10, clock, random), "TIC15O0742");
    clock.set(at(2024, 12, 1, 0, 0, 5));
    EXPECT_EQ(RandomName(10, clock, random), "TXL01A0005");
    clock.set(at(2026, 12, 31, 23, 59, 59));
    EXPECT_EQ(RandomName(10, clock, random), "TZL31X5959");
    // Ten characters are exactly the time code, so nothing is left to draw.
    EXPECT_EQ(random.draws, 0);
}

TEST(RandomName, YearWrapsOntoLetters)
{
    ScriptedRandom random;
    // The letter repeats every 26 years: 2001, 2027 and 2053 share A. 2000 lies one before A and
    // gives '@', which the recogniser must therefore accept as a year.
    const struct { int year; char letter; } cases[] = {
        {2001, 'A'}, {2026, 'Z'}, {2027, 'A'}, {2028, 'B'}, {2052, 'Z'}, {2060, 'H'}, {2000, '@'},
    };
    for (const auto& c : cases) {
        FakeClock clock(at(c.year, 6, 1, 12, 0, 0));
        EXPECT_EQ(RandomName(10, clock, random).at(1), QLatin1Char(c.letter)) << c.year;
    }
}

TEST(RandomName, DrawsFillTheTailWithDigitsAndCapitals)
{
    FakeClock clock(at(2009, 3, 15, 14, 7, 42));
    // 0 -> '0', 9/36 -> '9', 10/36 -> 'A', just below 1 -> 'Z'.
    ScriptedRandom random({0.0, 9.5 / 36, 10.0 / 36, 0.999999});
    EXPECT_EQ(RandomName(14, clock, random), "TIC15O074209AZ");
    EXPECT_EQ(random.reseeds, 1);

    // New values do not reset the reseed count, so the total below runs over all three calls, the
    // one of length 0 included.
    random.setValues({0.0, 9.5 / 36, 10.0 / 36, 0.999999});
    EXPECT_EQ(RandomName(4, clock, random), "09AZ") << "below 10 there is no time code";
    EXPECT_EQ(RandomName(0, clock, random), "");
    EXPECT_EQ(random.reseeds, 3) << "reseeded on every call";
}

TEST(RandomName, SameSecondSharesPrefixAndDiffersInTail)
{
    FakeClock clock(at(2026, 12, 15, 23, 30, 0));
    SystemRandom random;
    const QString a = RandomName(19, clock, random);
    const QString b = RandomName(19, clock, random);
    EXPECT_EQ(a.left(10), b.left(10));
    // Both calls reseed under the same frozen clock, so a seed taken from that clock alone would
    // give equal tails and fail here.
    EXPECT_NE(a.mid(10), b.mid(10));
    const QRegularExpression valid("^[0-9A-Z]{19}$");
    EXPECT_TRUE(valid.match(a).hasMatch()) << a.toStdString();
}

TEST(TempFileName, Shape)
{
    FakeClock clock(at(2009, 3, 15, 14, 7, 42));
    ScriptedRandom random({0.0});
    // Nineteen characters follow the tilde: ten of time code and nine draws, all served by the one
    // scripted value.
    EXPECT_EQ(TempFileName("/tmp/x/", ".jpg", clock, random), "/tmp/x/~TIC15O0742000000000.jpg");
}

TEST(TempFileName, OnlyTheSaversOwnNamesAreRecognised)
{
    FakeClock clock(at(2024, 12, 1, 23, 59, 5));
    ScriptedRandom random({0.99, 0.5, 0.1});
    // Drops "/t/", because the recogniser takes a bare file name without its folder.
    const QString made = TempFileName("/t/", ".tmp", clock, random).mid(3);
    EXPECT_TRUE(IsTempFileName(made)) << made.toStdString();
    // Each refused name but "~lock.tmp" departs from a valid one in a single respect, so a failing
    // row points to the part of the pattern that broke.
    const struct { const char* name; bool ours; } cases[] = {
        {"~TIC15O0742ABCDEFGHI.jpg", true},
        {"~T@A01A0000Z00000000.tmp", true},   // the year 2000
        {"~TIC15O0742ABCDEFGHI.png", false},
        {"~TIC15O0742ABCDEFGH.jpg", false},   // one draw short
        {"~TIC15O0742ABCDEFGHIJ.jpg", false},
        {"~TIC15O0742abcdefghi.jpg", false},
        {"~TIM15O0742ABCDEFGHI.jpg", false},  // month 13
        {"~TIC15Y0742ABCDEFGHI.jpg", false},  // hour 24
        {"TIC15O0742ABCDEFGHI.jpg", false},
        {"x~TIC15O0742ABCDEFGHI.jpg", false},
        {"~TIC15O0742ABCDEFGHI.jpg.bak", false},
        {"~lock.tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTempFileName(c.name), c.ours) << c.name;
}

// What to create for a case. The link and the folder get a matching name and an old age, so their
// kind alone must spare them.
enum class Entry { File, Link, Folder };

// A killed run's files go at the next start; another instance's files, which
// are at most one download old, and everything else stay.
TEST(StaleTempFiles, OnlyOldRegularFilesOfTheOwnPatternGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A minute beyond the limit here, and a minute short of it in the table, keep a slow test run
    // from moving a case across the limit.
    const qint64 old = kStaleTempFileSeconds + 60;
    const struct {
        const char* name;
        qint64 ageSeconds;
        Entry kind;
        bool removed;
    } cases[] = {
        {"~TIC15O0742AAAAAAAAA.jpg", old, Entry::File, true},
        {"~TIC15O0742BBBBBBBBB.tmp", old, Entry::File, true},
        {"~TIC15O0742CCCCCCCCC.jpg", 30, Entry::File, false},  // a running instance's
        {"~TIC15O0742DDDDDDDDD.jpg", kStaleTempFileSeconds - 60, Entry::File, false},
        {"~TIC15O0742EEEEEEEEE.png", old, Entry::File, false},
        {"notes.jpg", old, Entry::File, false},
        {"~TIC15O0742FFFFFFFFF.jpg", old, Entry::Link, false},
        {"~TIC15O0742GGGGGGGGG.jpg", old, Entry::Folder, false},
    };
    const QString target = dir.filePath("target");
    QFile(target).open(QIODevice::WriteOnly);
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        if (c.kind == Entry::Link)
            ASSERT_TRUE(QFile::link(target, path));
        else if (c.kind == Entry::Folder)
            ASSERT_TRUE(QDir().mkdir(path));
        else
            ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        // The link's own time, not its target's.
        const timespec when[2] = {{time(nullptr) - c.ageSeconds, 0}, {time(nullptr) - c.ageSeconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, AT_SYMLINK_NOFOLLOW), 0);
    }
    EXPECT_EQ(RemoveStaleTempFiles(dir.path() + '/'), 2);
    // exists() follows links, so isSymLink() is asked too: a link counts as present even if its
    // target is gone.
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(dir.filePath(c.name)).exists() || QFileInfo(dir.filePath(c.name)).isSymLink(),
                  !c.removed) << c.name;
    // A sweep that followed the link would have deleted this file instead.
    EXPECT_TRUE(QFile::exists(target));
}

// A run's own folder: made fresh, private, under the runtime folder when
// there is one.
TEST(RunTempFolder, IsMadePrivateUnderTheRuntimeFolderWhenThereIsOne)
{
    QTemporaryDir runtime, temp;
    ASSERT_TRUE(runtime.isValid() && temp.isValid());
    const QString tempDir = temp.path() + '/';
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(TempFolderBase(tempDir), runtime.path() + '/');
    // An empty value counts as no runtime folder, and so does a path that does not exist, tested
    // next.
    qputenv("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(TempFolderBase(tempDir), tempDir);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.filePath("missing")));
    EXPECT_EQ(TempFolderBase(tempDir), tempDir);
    // The environment is shared by the whole process; left set, it would go on naming a missing
    // folder.
    qunsetenv("XDG_RUNTIME_DIR");

    const QString first = MakeRunTempFolder(tempDir), second = MakeRunTempFolder(tempDir);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith('/'));
    // The final slash is cut off first, since fileName() of a path ending in one is empty.
    EXPECT_TRUE(QRegularExpression("^vitrasol-[A-Za-z0-9]{6}$").match(QFileInfo(first.chopped(1)).fileName()).hasMatch());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A missing base gives an empty string; parent folders are not created.
    EXPECT_EQ(MakeRunTempFolder(temp.filePath("missing") + '/'), QString());
}

// What the sweep takes: whole folders of killed runs, files and all. A run
// that lives holds its folder, however old; a folder of a minute may be a
// run that is still starting; other names and links stay.
TEST(RunTempFolder, SweepTakesOnlyFoldersNoRunHolds)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // The hold outlasts the call that made the folder, and the sweep must respect it even within
    // the same process.
    const QString held = MakeRunTempFolder(base.path() + '/').chopped(1);  // this process holds it
    ASSERT_FALSE(held.isEmpty());
    const QString target = base.filePath("target");
    ASSERT_TRUE(QDir().mkdir(target));
    // "toolong" has seven characters where the pattern wants six; the link has a valid name and
    // points to a real folder.
    const struct { QString path; bool old; bool removed; } cases[] = {
        {base.filePath("vitrasol-Kil1ed"), true, true},
        {held, true, false},
        {base.filePath("vitrasol-Young1"), false, false},
        {base.filePath("vitrasol-toolong"), true, false},
        {base.filePath("other-Kil1ed"), true, false},
        {base.filePath("vitrasol-Link01"), true, false},
    };
    for (const auto& c : cases) {
        if (c.path.endsWith("Link01")) {
            ASSERT_TRUE(QFile::link(target, c.path));
        } else {
            // The held folder exists already, so mkdir() would fail on it and is skipped.
            ASSERT_TRUE(c.path == held || QDir().mkdir(c.path));
            // With a file inside, a plain rmdir() would fail, so the sweep has to remove contents
            // as well.
            ASSERT_TRUE(QFile(c.path + "/~TIC15O0742AAAAAAAAA.jpg").open(QIODevice::WriteOnly));
        }
        const std::time_t at = time(nullptr) - (c.old ? 2 * 3600 : 0);
        const timespec when[2] = {{at, 0}, {at, 0}};
        // Must come after the file is made: adding an entry renews the folder's modification time
        // and would make an old folder look young.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(c.path).constData(), when, AT_SYMLINK_NOFOLLOW), 0);
    }
    EXPECT_EQ(RemoveStaleTempFolders(base.path() + '/'), 1);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(c.path).exists() || QFileInfo(c.path).isSymLink(), !c.removed) << c.path.toStdString();
    EXPECT_TRUE(QFileInfo(target).isDir());
}

}  // namespace
}  // namespace vs
