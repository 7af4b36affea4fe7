#include "feed/temp_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vs
