#include "platform/native_window.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace vs {
namespace {

// Each acquire runs in its own process, as separate saver instances would.
class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    // Child process that tries the lock: true when it got it.
    static bool acquireInChild()
    {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(AcquireInstanceLock(kName) ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Child that takes the lock and lives on until release() is called; with
    // letGo it ends its run at once and lingers, as an end winding down does.
    void holdInChild(bool letGo = false)
    {
        int ready[2], release[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(release), 0);
        holder_ = fork();
        if (holder_ == 0) {
            close(ready[0]);
            close(release[1]);
            const char got = AcquireInstanceLock(kName) ? 'y' : 'n';
            if (letGo)
                ReleaseInstanceLock();
            (void)!write(ready[1], &got, 1);
            char c;
            (void)!read(release[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char got = 0;
        ASSERT_EQ(read(ready[0], &got, 1), 1);
        close(ready[0]);
        ASSERT_EQ(got, 'y');
    }

    void release()
    {
        close(releaseFd_);
        int status = 0;
        waitpid(holder_, &status, 0);
    }

    static constexpr const char* kName = "vitrasol-lock-test";
    QTemporaryDir runtime_;
    pid_t holder_ = -1;
    int releaseFd_ = -1;
};

TEST_F(InstanceLock, SecondInstanceIsTurnedAwayUntilTheFirstEnds)
{
    holdInChild();
    EXPECT_FALSE(acquireInChild());
    release();
    EXPECT_TRUE(acquireInChild());
}

TEST_F(InstanceLock, ARunThatEndedDoesNotTurnAwayANewOneWhileItLingers)
{
    holdInChild(true);
    EXPECT_TRUE(acquireInChild());
    release();
}

TEST_F(InstanceLock, OtherNamesAreIndependent)
{
    holdInChild();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(AcquireInstanceLock("vitrasol-other") ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    release();
}

TEST_F(InstanceLock, RefusesALinkPlantedAtTheLockPath)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("victim");
    ASSERT_TRUE(QFile::link(target, runtime_.filePath(QString(kName) + ".lock")));
    acquireInChild();
    EXPECT_FALSE(QFile::exists(target)) << "the lock followed a symbolic link";
}

}  // namespace
}  // namespace vs
