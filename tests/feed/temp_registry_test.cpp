#include "feed/temp_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vs {
namespace {

bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

// Exits with the number of the first check that failed, so the parent sees which.
void sealWhileAWorkerCreatesItsFile(const QString& dir)
{
    ScopedTempFile before(dir + "/~before.jpg");
    ScopedTempFile racing(dir + "/~racing.jpg");
    if (!touch(before.path()))
        std::_Exit(1);

    std::atomic<bool> sealed{false};
    std::thread sealer;
    {
        TempFileCreation creation;  // the worker, just opening its file
        if (!creation.allowed())
            std::_Exit(2);
        sealer = std::thread([&] {
            SealTempFiles();
            sealed = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (sealed)
            std::_Exit(3);  // the seal did not wait for the creation under way
        if (!touch(racing.path()))
            std::_Exit(4);
    }
    sealer.join();
    if (QFile::exists(before.path()) || QFile::exists(racing.path()))
        std::_Exit(5);
    if (TempFileCreation().allowed())
        std::_Exit(6);
    std::_Exit(0);
}

// Sealing cannot be undone, so it runs in a child process.
TEST(TempRegistryDeathTest, SealWaitsForACreationUnderWayThenDeletesEveryFileAndRefusesMore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EXIT(sealWhileAWorkerCreatesItsFile(dir.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("~racing.jpg")));
}

TEST(TempRegistry, ScopedFileIsDeletedAndUntrackedOnEveryWayOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("~a.tmp");
    {
        ScopedTempFile file(path);
        ASSERT_TRUE(TempFileCreation().allowed());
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

}  // namespace
}  // namespace vs
