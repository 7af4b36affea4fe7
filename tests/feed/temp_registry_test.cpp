#include "feed/temp_registry.h"

#include <QFile>
#include <QFileInfo>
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

}  // namespace
}  // namespace vs
