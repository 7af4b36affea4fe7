#include "feed/fetch/temp_registry.h"

#include "feed/fetch/temp_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace vs {
namespace {

bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

TEST(TempRegistry, ScopedFileIsDeletedAndUntrackedOnEveryWayOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("~a.tmp");
    {
        ScopedTempFile file(path);
        ASSERT_TRUE(touch(path));
        EXPECT_EQ(TrackedTempFileCount(), 1);
        RemoveTrackedTempFiles();  // an end in the middle of the scope
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(TrackedTempFileCount(), 0);
        ASSERT_TRUE(touch(path));  // its owner goes on and writes again
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(TrackedTempFileCount(), 0);
}

// The settings dialog has two feed checks, each with its folder: an end
// that cannot wait for them (an exit() from a library) takes both, after
// the files in them.
TEST(TempRegistry, AnEndTakesEveryTrackedFolderAfterItsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = MakeRunTempFolder(dir.path() + "/");
    const QString second = MakeRunTempFolder(dir.path() + "/");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    ASSERT_NE(first, second);
    TrackTempFolder(first);
    TrackTempFolder(second);
    auto file = std::make_unique<ScopedTempFile>(second + "~check.tmp");
    ASSERT_TRUE(touch(second + "~check.tmp"));
    RemoveTrackedTemporaries();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    file.reset();
}

// An end takes A's file; B is tracked next. A letting go afterwards must
// free A's slot, not the one B now holds, or B's file outlives a kill.
TEST(TempRegistry, AnEndLeavesEachSlotWithItsOwner)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("~a.jpg"), b = dir.filePath("~b.jpg");
    ASSERT_TRUE(touch(a));
    const int slotA = TrackTempFile(a);
    ASSERT_GE(slotA, 0);
    RemoveTrackedTempFiles();
    EXPECT_FALSE(QFile::exists(a));
    ASSERT_TRUE(touch(b));
    const int slotB = TrackTempFile(b);
    ASSERT_GE(slotB, 0);
    EXPECT_NE(slotA, slotB);
    UntrackTempFile(slotA);
    EXPECT_EQ(TrackedTempFileCount(), 1);
    RemoveTrackedTempFiles();
    EXPECT_FALSE(QFile::exists(b)) << "B's file was untracked by A";
    UntrackTempFile(slotB);
    EXPECT_EQ(TrackedTempFileCount(), 0);
}

// Workers come and go with their files while ends run on another thread;
// run under ThreadSanitizer this shows that no path is read while written.
TEST(TempRegistry, WorkersAndEndsAtOnceLeaveNoFileAndNoSlot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&dir, w] {
            for (int round = 0; round < 300; ++round) {
                ScopedTempFile file(dir.filePath(QStringLiteral("~w%1-%2.jpg").arg(w).arg(round)));
                touch(file.path());
            }
        });
    }
    std::thread ends([&stop] {
        while (!stop.load())
            RemoveTrackedTempFiles();
    });
    for (std::thread& t : workers)
        t.join();
    stop = true;
    ends.join();
    EXPECT_EQ(TrackedTempFileCount(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    std::vector<int> taken;  // every slot is free again
    for (int i = 0; i < kMaxTrackedTempFiles; ++i)
        taken.push_back(TrackTempFile(dir.filePath(QStringLiteral("~probe%1.jpg").arg(i))));
    for (int slot : taken) {
        EXPECT_GE(slot, 0);
        UntrackTempFile(slot);
    }
}

// A name that is taken when the scope begins (another instance drew the same
// one, or someone planted a link) belongs to someone else: no end and no
// scope of this process deletes it.
TEST(TempRegistry, NameTakenBeforeTheScopeIsNeverDeleted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("elsewhere");
    ASSERT_TRUE(touch(target));
    const struct {
        const char* name;
        bool (*make)(const QString& path, const QString& target);
    } cases[] = {
        {"file", [](const QString& p, const QString&) { return touch(p); }},
        {"dangling link", [](const QString& p, const QString&) { return QFile::link("/nonexistent/x", p); }},
        {"link", [](const QString& p, const QString& t) { return QFile::link(t, p); }},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("~%1.jpg").arg(c.name));
        ASSERT_TRUE(c.make(path, target)) << c.name;
        {
            ScopedTempFile file(path);
            EXPECT_EQ(TrackedTempFileCount(), 0) << c.name;
            RemoveTrackedTempFiles();
        }
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFile::exists(path)) << c.name;
        EXPECT_TRUE(QFile::exists(target)) << c.name;
    }
}


// Two downloads that drew one name each get a file of their own, and a name
// taken on the disk gives way too: neither is lost, nothing is left behind,
// and the names keep the form the stale-file sweep knows.
TEST(TempRegistry, OneNameDrawnTwiceGivesTwoFilesOfTheSameForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drawn = dir.filePath("~TZA04Q1530ABCDEFGHZ.jpg");
    const QString planted = dir.filePath("~TZA04Q1530ABCDEFGI0.jpg");  // the next one, someone else's
    ASSERT_TRUE(touch(planted));
    {
        ScopedTempFile first(drawn);
        ScopedTempFile second(drawn);
        ScopedTempFile third(drawn);
        EXPECT_TRUE(first.claimed() && second.claimed() && third.claimed());
        EXPECT_EQ(first.path(), drawn);
        EXPECT_EQ(second.path(), dir.filePath("~TZA04Q1530ABCDEFGI1.jpg"));
        EXPECT_EQ(third.path(), dir.filePath("~TZA04Q1530ABCDEFGI2.jpg"));
        for (const ScopedTempFile* f : {&first, &second, &third}) {
            EXPECT_TRUE(IsTempFileName(QFileInfo(f->path()).fileName())) << f->path().toStdString();
            EXPECT_TRUE(touch(f->path()));
        }
        EXPECT_EQ(TrackedTempFileCount(), 3);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"~TZA04Q1530ABCDEFGI0.jpg"});
    EXPECT_EQ(TrackedTempFileCount(), 0);
    ScopedTempFile again(drawn);
    EXPECT_EQ(again.path(), drawn) << "a name let go of is free again";
}

TEST(TempRegistry, NextTempNameCountsTheRandomTailInBase36)
{
    const struct {
        const char* path;
        const char* next;
    } cases[] = {
        {"/t/~TZA04Q1530000000000.tmp", "/t/~TZA04Q1530000000001.tmp"},
        {"/t/~TZA04Q15300000000009.jpg", "/t/~TZA04Q1530000000000A.jpg"},
        {"/t/~TZA04Q153000000000Z.jpg", "/t/~TZA04Q1530000000010.jpg"},
        {"/t/~AB.ZZ/~X9.jpg", "/t/~AB.ZZ/~XA.jpg"},  // the folder's name is not counted
        {"/t/~ZZ.jpg", "/t/~00.jpg"},                // wraps within the stem's own digits
        {"/t/~abc.jpg", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextTempName(c.path), QString::fromLatin1(c.next)) << c.path;
}

}  // namespace
}  // namespace vs
